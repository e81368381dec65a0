# Run after a QtTest program is built: lists its test functions (-functions) and writes a CTest
# file that registers each as its own test, named suite.function, so a failure names its case.
# A data-driven function runs all its rows in its one test.
# Inputs: EXECUTABLE, SUITE, CTEST_FILE, TIMEOUT.
set(ENV{QT_QPA_PLATFORM} offscreen)
# Listing allocates and leaves what the application keeps; only the run of a case is leak-checked.
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND "${EXECUTABLE}" -functions
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} -functions failed (${result}):\n${errors}")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${listing}")
if(NOT functions)
    message(FATAL_ERROR "${EXECUTABLE} -functions listed no test functions:\n${listing}")
endif()
set(script "")
foreach(function IN LISTS functions)
    string(REPLACE "()" "" name "${function}")
    string(APPEND script "add_test([=[${SUITE}.${name}]=] [=[${EXECUTABLE}]=] [=[${name}]=])\n"
        "set_tests_properties([=[${SUITE}.${name}]=] PROPERTIES "
        "ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${TIMEOUT})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
