# Checks the skip rule on recorded GoogleTest and QTest outputs: a scratch ctest
# project replays each output with its exit status, and ctest's verdict must be
# the expected one, both as usual and as under CI. Each GoogleTest output is
# replayed once more as a test added by CMake's own gtest_discover_tests script
# and taken in as tests/support/DiscoveredTests.cmake does.
# Usage: cmake -DCTEST=<ctest> -DGENERATOR=<generator> -P rules_check.cmake
include(${CMAKE_CURRENT_LIST_DIR}/patterns.cmake)

# name, recorded output, exit status, verdict as usual, verdict under CI.
set(cases
    "gtest_skipped|gtest_skipped.txt|0|Skipped|Failed"
    "gtest_skipped_disabled|gtest_skipped_disabled.txt|0|Skipped|Failed"
    "gtest_skipped_failed|gtest_skipped_failed.txt|1|Failed|Failed"
    "gtest_skipped_leaked|gtest_skipped_leaked.txt|1|Failed|Failed"
    "gtest_skipped_crashed|gtest_skipped_crashed.txt|139|Failed|Failed"
    "gtest_passed|gtest_passed.txt|0|Passed|Passed"
    "qtest_skipped|qtest_skipped.txt|0|Skipped|Failed"
    "qtest_skipped_failed|qtest_skipped_failed.txt|1|Failed|Failed"
    "qtest_passed|qtest_passed.txt|0|Passed|Passed")

if(DEFINED ENV{TMPDIR})
    set(temporary $ENV{TMPDIR})
else()
    set(temporary /tmp)
endif()
string(RANDOM LENGTH 10 suffix)
set(scratch ${temporary}/tonare-skip-rules-${suffix})

# A stand-in GoogleTest program: lists one case, and run replays the output and
# exit status given after the filter arguments.
file(WRITE ${scratch}/replay "#!/bin/sh\n"
     "if [ \"$1\" = --gtest_list_tests ]; then printf 'Replay.\\n  Output\\n'; exit 0; fi\n"
     "cat \"$3\"; exit \"$4\"\n")
file(CHMOD ${scratch}/replay PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(project "cmake_minimum_required(VERSION 3.25)\nproject(skip_rules_check NONE)\nenable_testing()\n")
set(discovered "include([==[${CMAKE_CURRENT_LIST_DIR}/../support/DiscoveredTests.cmake]==])\nset(found \"\")\n")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 output)
    list(GET fields 2 status)
    set(recorded ${CMAKE_CURRENT_LIST_DIR}/outputs/${output})
    string(APPEND project
           "add_test(NAME ${name} COMMAND sh -c [==[cat \"$1\"; exit $2]==] replay [==[${recorded}]==] ${status})\n")
    if(name MATCHES "^gtest_")
        execute_process(COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=${scratch}/replay -D TEST_WORKING_DIR=${scratch}
                                -D "TEST_EXTRA_ARGS=${recorded};${status}" -D TEST_PREFIX=discovered_${name}.
                                -D TEST_LIST=tests_${name} -D CTEST_FILE=${scratch}/${name}_tests.cmake
                                -D TEST_DISCOVERY_TIMEOUT=30 -P ${CMAKE_ROOT}/Modules/GoogleTestAddTests.cmake
                        RESULT_VARIABLE listed ERROR_VARIABLE errors)
        if(NOT listed EQUAL 0)
            file(REMOVE_RECURSE ${scratch})
            message(FATAL_ERROR "gtest_discover_tests' script did not run:\n${errors}")
        endif()
        string(APPEND discovered "tonare_include_gtests([==[${scratch}/${name}_tests.cmake]==] tests_${name} x \"\")\n"
                                 "list(APPEND found \${tests_${name}})\n")
    endif()
endforeach()
string(APPEND project "set(usual")
foreach(pattern IN LISTS gtest_skipped_only qtest_skipped_only)
    string(APPEND project " [==[${pattern}]==]")
endforeach()
string(APPEND project ")\nset(ci")
foreach(pattern IN LISTS any_skip)
    string(APPEND project " [==[${pattern}]==]")
endforeach()
string(APPEND project ")\nget_property(all DIRECTORY PROPERTY TESTS)\n"
       "if(AS_CI)\n  set_tests_properties(\${all} PROPERTIES FAIL_REGULAR_EXPRESSION \"\${ci}\")\n"
       "  set(mode ci)\n"
       "else()\n  set_tests_properties(\${all} PROPERTIES SKIP_REGULAR_EXPRESSION \"\${usual}\")\n"
       "  set(mode usual)\nendif()\n"
       "set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES\n"
       "             \${CMAKE_SOURCE_DIR}/discovered.cmake \${CMAKE_SOURCE_DIR}/rule_\${mode}.cmake)\n")
file(WRITE ${scratch}/source/CMakeLists.txt "${project}")
file(WRITE ${scratch}/source/discovered.cmake "${discovered}")
# The same rule, at ctest time, on what the stand-in listed.
foreach(mode IN ITEMS usual ci)
    if(mode STREQUAL "ci")
        set(property FAIL_REGULAR_EXPRESSION)
        set(patterns ${any_skip})
    else()
        set(property SKIP_REGULAR_EXPRESSION)
        set(patterns ${gtest_skipped_only} ${qtest_skipped_only})
    endif()
    set(rule "set(patterns")
    foreach(pattern IN LISTS patterns)
        string(APPEND rule " [==[${pattern}]==]")
    endforeach()
    string(APPEND rule ")\nset_tests_properties(\${found} PROPERTIES ${property} \"\${patterns}\")\n")
    file(WRITE ${scratch}/source/rule_${mode}.cmake "${rule}")
endforeach()

set(wrong "")
foreach(mode IN ITEMS usual ci)
    if(mode STREQUAL "ci")
        set(as_ci ON)
        set(column 4)
    else()
        set(as_ci OFF)
        set(column 3)
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${scratch}/source -B ${scratch}/${mode} -G ${GENERATOR}
                            -DAS_CI=${as_ci}
                    RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT configured EQUAL 0)
        file(REMOVE_RECURSE ${scratch})
        message(FATAL_ERROR "the scratch project did not configure:\n${errors}")
    endif()
    execute_process(COMMAND ${CTEST} --test-dir ${scratch}/${mode} OUTPUT_VARIABLE verdicts ERROR_QUIET)
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" fields "${case}")
        list(GET fields 0 name)
        list(GET fields ${column} expected)
        set(names ${name})
        if(name MATCHES "^gtest_")
            list(APPEND names discovered_${name}.Replay.Output)
        endif()
        foreach(name IN LISTS names)
            if(NOT verdicts MATCHES "Test +#[0-9]+: ${name} \\.+[* ]*${expected} ")
                string(APPEND wrong "  ${mode}: ${name} should be ${expected}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
file(REMOVE_RECURSE ${scratch})
if(wrong)
    message(FATAL_ERROR "the skip rule gave the wrong verdict:\n${wrong}")
endif()
message(STATUS "the skip rule gave the expected verdict for every recorded output")
