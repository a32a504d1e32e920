# Read by ctest: adds the tests that the build found in a test program, for the
# registrations of TonareTests.cmake.
include_guard(GLOBAL)

# What gtest_discover_tests sets on every test it adds: any "[  SKIPPED ]" in the
# output makes the run skipped, even one that then failed. ctest adds each skip
# rule to those set before, so the project's rule (tests/skips) could not
# replace it; it is taken out here.
set(tonare_gtest_skip_rule [===[ SKIP_REGULAR_EXPRESSION [==[\[  SKIPPED \]]==]]===])

# Adds the tests written by gtest_discover_tests to <file>; <list> names them.
macro(tonare_include_gtests file list prefix suffix)
    file(READ "${file}" tonare_script)
    string(REPLACE "${tonare_gtest_skip_rule}" "" tonare_script "${tonare_script}")
    if(tonare_script MATCHES "SKIP_REGULAR_EXPRESSION")
        # A CMake whose gtest_discover_tests writes its rule differently: say so
        # rather than report failed runs as skipped.
        # (update tonare_gtest_skip_rule above)
        add_test("${prefix}.GTEST_SKIP_RULE_NOT_REMOVED${suffix}" "${tonare_cmake}" -E false)
    endif()
    cmake_language(EVAL CODE "${tonare_script}")
endmacro()

# Adds <prefix>.<function><suffix> for each function listed in <file>.
macro(tonare_add_qtests file list prefix suffix)
    include("${file}")
    set(${list} "")
    foreach(tonare_function IN LISTS tonare_qtest_functions)
        add_test("${prefix}.${tonare_function}${suffix}" "${tonare_qtest_program}" "${tonare_function}")
        list(APPEND ${list} "${prefix}.${tonare_function}${suffix}")
    endforeach()
endmacro()
