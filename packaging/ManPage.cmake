# Writes the manual page of zorvi-cli from the program's own help, so the page lists exactly
# the commands and options the program has.
#   cmake -DCLI=path/to/zorvi-cli -DVERSION=2.0 -DDATE=2026-12-15 -DOUT=zorvi-cli.1 -P ManPage.cmake

function(help_of out)
    execute_process(COMMAND ${CLI} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "zorvi-cli ${ARGN} failed (${rc})")
    endif()
    # roff: backslashes first, then minus signs; a line must not start with a control character.
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

help_of(overview --help)
# The command names: the first word of each line of the list after "Commands:".
string(REGEX MATCH "Commands:\n(.*)\n\n" list "${overview}")
string(REGEX MATCHALL "\n  [a-z]+" names "\n${CMAKE_MATCH_1}")

set(page ".TH ZORVI\\-CLI 1 \"${DATE}\" \"Zorvi ${VERSION}\" \"User Commands\"
.SH NAME
zorvi\\-cli \\- percolation runs and their pictures from the command line
.SH SYNOPSIS
.B zorvi\\-cli
.I COMMAND
.RI [ options ]
.br
.B zorvi\\-cli
.I COMMAND
.B \\-\\-help
.br
.B zorvi\\-cli \\-\\-version
.SH DESCRIPTION
.B zorvi\\-cli
makes the runs of the percolation simulator
.BR zorvi (1)
without a window: it builds a lattice, opens every element whose random number does not exceed
the probability, labels the clusters, and prints a summary, writes every element, keeps the
parameters in a parameter file or draws the picture into an image file.
.PP
The overview and the help of every command follow, as the program prints them.
.SH OVERVIEW
.nf
${overview}.fi
")
foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    help_of(text ${name} --help)
    string(APPEND page ".SH COMMAND ${name}\n.nf\n${text}.fi\n")
endforeach()
string(APPEND page ".SH EXIT STATUS
0 when the work is done, 1 when it failed (a file could not be read or written, not enough
memory, a failed run), 2 for bad usage (an unknown command or option, a missing value or a value
out of its range). Every message about bad usage names the option and what it accepts.
.SH SEE ALSO
.BR zorvi (1)
")
file(WRITE ${OUT} "${page}")
