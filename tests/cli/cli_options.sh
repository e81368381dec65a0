#!/usr/bin/env bash
# The command line's texts, byte for byte: every help, and the answers to bad command lines
# (unknown options, missing values, values out of range at either end, malformed numbers, bad
# choices). The expected texts are in help/ and in the tables usage_errors*.txt.
#   cli_options.sh ZORVI-CLI            zorvi-cli's helps and usage_errors.txt
#   cli_options.sh --mpi ZORVI-SWEEP    zorvi-sweep's help and usage_errors_mpi.txt
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/checks.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"  # some cases name a relative file; none of them writes it

# The cases of a table (without those of commands in $skip), as the table has them.
expected() { grep -v '^#' "$1" | awk -v skip="$2" '/^=== /{on = skip == "" || $2 != skip} on'; }
# The same cases run again, written in the table's format.
answers() {
    local exe="$1"
    grep '^=== ' | while IFS= read -r line; do
        eval "set -- ${line#=== }"
        "$exe" "$@" > out 2> err
        local rc=$?
        printf '%s\n' "$line"; cat out; echo "--- stderr"; cat err; echo "--- exit $rc"
    done
}
same_table() {  # same_table EXE TABLE SKIP
    expected "$2" "$3" > want
    answers "$1" < want > got
    if cmp -s want got; then pass; else fail "$(basename "$2")"; diff want got | head -40; fi
}
same_help() {  # same_help NAME COMMAND...: stdout is help/NAME.txt, nothing else, status 0
    local name="$1"; shift
    "$@" > out 2> err
    local rc=$?
    if [ $rc -eq 0 ] && [ ! -s err ] && cmp -s out "$here/help/$name.txt"; then pass; else
        fail "help $name"; diff "$here/help/$name.txt" out | head -20
    fi
}

if [ "$1" = --mpi ]; then
    sweep="$2"
    same_help zorvi-sweep "$sweep" --help
    same_help zorvi-sweep "$sweep" sweep -h
    same_table "$sweep" "$here/usage_errors_mpi.txt" ""
    finish
    exit
fi

cli="$1"
skip=""
# A build without the renderer has no picture command, and its overview does not list it.
if "$cli" --help | grep -q '^  picture '; then
    same_help zorvi-cli "$cli" --help
    same_help zorvi-cli "$cli" -h
    "$cli" > out 2> err
    rc=$?
    check "no arguments: the overview on standard error, status 2" \
        bash -c "[ $rc -eq 2 ] && [ ! -s out ] && cmp -s err '$here/help/zorvi-cli.txt'"
    same_help picture "$cli" picture --help
else
    skip=picture
fi
for c in run params sweep threshold clusters; do same_help "$c" "$cli" "$c" --help; done
same_table "$cli" "$here/usage_errors.txt" "$skip"
finish
