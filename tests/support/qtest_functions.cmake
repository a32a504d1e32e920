# Run when a QTest program is built: lists its test functions into a file that
# ctest reads (see TonareTests.cmake), one entry per function.
# Usage: cmake -DPROGRAM=<program> -DENVIRONMENT=<VAR=value;...> -DOUTPUT=<file> -P qtest_functions.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${ENVIRONMENT} ${PROGRAM} -functions
                OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} -functions ended with ${status}:\n${listed}${errors}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listed}")
set(functions "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
        message(FATAL_ERROR "${PROGRAM} -functions gave \"${line}\", not a test function")
    endif()
    list(APPEND functions ${CMAKE_MATCH_1})
endforeach()
file(WRITE ${OUTPUT} "set(tonare_qtest_program [==[${PROGRAM}]==])\nset(tonare_qtest_functions ${functions})\n")
