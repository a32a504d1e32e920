# CMake helpers shared by the test folders: every GoogleTest case and every
# QTest function of a test program becomes its own ctest entry and its own
# process (SDL's audio state is process-wide). The build lists them when it
# links the program, so a new case runs without any edit here.
#
#   tonare_gtest_tests(<program> PREFIX <name> [SUFFIX <text>] [FILTER <gtest filter>] <properties>)
#       adds <name>.<Suite>.<Case><text>, running <program> --gtest_filter=<Suite>.<Case>
#   tonare_qtest_tests(<program> PREFIX <name> [SUFFIX <text>] <properties>)
#       adds <name>.<function><text>, running <program> <function>
#   <properties>: [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value>...] [LABELS <label>...]
#                 [RESOURCE_LOCK <name>...] [RUN_SERIAL]
#                 [FIXTURES_SETUP <name>...] [FIXTURES_REQUIRED <name>...]
#
# A program may be registered more than once, e.g. once more with another
# ENVIRONMENT and a SUFFIX that keeps the names apart.
#
#   tonare_sdl12_gtest_tests(<program> PREFIX <name> <properties>)
#       as tonare_gtest_tests, for a program that plays through SDL: each test
#       is told which SDL 1.2 it must run on (TONARE_SDL12, checked by
#       tests/support/sdl_library.h), and where the build's SDL 1.2 is classic,
#       every test runs once more on sdl12-compat as <name>.<Suite>.<Case>_sdl12compat.
include_guard(GLOBAL)
include(GoogleTest)

# The SDL 1.2 the build links: sdl12-compat (Debian 13's) loads SDL 2 by name,
# classic SDL 1.2 (Debian 12's 1.2.15) never mentions it. Where it is classic,
# Debian's libsdl1.2-compat puts sdl12-compat beside it in a folder of its own.
set(TONARE_SDL12 classic)
foreach(library IN LISTS SDL_LINK_LIBRARIES)
    if(library MATCHES "libSDL[^/]*\\.so")
        file(REAL_PATH ${library} library)
        file(STRINGS ${library} sdl2_named REGEX "libSDL2-2\\.0\\.so" LIMIT_COUNT 1)
        if(sdl2_named)
            set(TONARE_SDL12 sdl12-compat)
        endif()
    endif()
endforeach()
set(TONARE_SDL12_COMPAT_DIR "")
if(TONARE_SDL12 STREQUAL "classic")
    set(TONARE_SDL12_COMPAT_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/sdl12-compat)
endif()

function(tonare_sdl12_gtest_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT")
    # SDL 2 and libpulse keep no frame pointers: LeakSanitizer's fast unwinder
    # stops at their frames, and suppressions need whole stacks. The suppressions
    # themselves come from tests/sanitizers, for every test.
    set(compat_environment ${arg_ENVIRONMENT} LSAN_OPTIONS=fast_unwind_on_malloc=0)
    if(TONARE_SDL12 STREQUAL "sdl12-compat")
        tonare_gtest_tests(${target} ${arg_UNPARSED_ARGUMENTS}
            ENVIRONMENT ${compat_environment} TONARE_SDL12=sdl12-compat)
        return()
    endif()
    tonare_gtest_tests(${target} ${arg_UNPARSED_ARGUMENTS}
        ENVIRONMENT ${arg_ENVIRONMENT} TONARE_SDL12=classic)
    tonare_gtest_tests(${target} ${arg_UNPARSED_ARGUMENTS} SUFFIX _sdl12compat
        ENVIRONMENT ${compat_environment} TONARE_SDL12=sdl12-compat LD_LIBRARY_PATH=${TONARE_SDL12_COMPAT_DIR})
endfunction()

# Qt's widgets and GoogleTest, parsed once for every Qt test program: a test file
# spends half its compile time in them. A precompiled header is only taken with the
# flags it was made with, so every test program gets the same ones: position
# independent code, the glibc feature macros that SDL's flags bring and GoogleTest's
# threading macro, in the QTest programs too. Its carrier is a program like them, since
# g++ 14 refuses a header made for a library's -fPIC in a program's -fPIE.
if(TONARE_TESTS AND NOT TARGET tonare_test_pch)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/tonare_test_pch.cpp
         "// The program that carries the tests' precompiled header.\nint main() { return 0; }\n")
    add_executable(tonare_test_pch ${CMAKE_CURRENT_BINARY_DIR}/tonare_test_pch.cpp)
    target_link_libraries(tonare_test_pch PRIVATE Qt6::Widgets GTest::gtest)
    target_precompile_headers(tonare_test_pch PRIVATE <QtWidgets> <gtest/gtest.h>)
endif()

# Takes the tests' precompiled header for a Qt Widgets test program built with the tests'
# own flags; the ThreadSanitizer programs and those outside tests/ keep theirs.
function(_tonare_use_test_pch target)
    get_target_property(done ${target} TONARE_TEST_PCH)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    get_target_property(options ${target} COMPILE_OPTIONS)
    string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
    if(done OR NOT in_tests EQUAL 0 OR NOT "${libraries}" MATCHES "(^|;)(Qt6::Widgets|ukurvil|tonare_page|tonare_editor)(;|$)"
       OR "${libraries};${options}" MATCHES "tsan|sanitize=thread")
        return()
    endif()
    set_target_properties(${target} PROPERTIES TONARE_TEST_PCH ON)
    target_precompile_headers(${target} REUSE_FROM tonare_test_pch)
endfunction()

macro(_tonare_parse function more)
    cmake_parse_arguments(PARSE_ARGV 1 arg "RUN_SERIAL" "PREFIX;SUFFIX;TIMEOUT;${more}"
                          "ENVIRONMENT;LABELS;RESOURCE_LOCK;FIXTURES_SETUP;FIXTURES_REQUIRED")
    if(NOT arg_PREFIX OR arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "${function}(${target}): PREFIX missing or unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    get_property(count TARGET ${target} PROPERTY TONARE_REGISTRATIONS)
    if(NOT count)
        set(count 0)
    endif()
    math(EXPR count "${count} + 1")
    set_property(TARGET ${target} PROPERTY TONARE_REGISTRATIONS ${count})
    _tonare_use_test_pch(${target})
endmacro()

# The ctest-time half of a registration: <add> (DiscoveredTests.cmake) adds what
# the build found in <found>; the properties go on those tests, which join
# `tonare_discovered_tests`, the list tests/skips gives the skip rule. A program
# that lists no test at all gets a failing entry. Reads the caller's arg_ values.
function(_tonare_write_include target count found add)
    set(list tonare_tests_${target}_${count})
    set(properties "WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]")
    if(arg_TIMEOUT)
        string(APPEND properties " TIMEOUT ${arg_TIMEOUT}")
    endif()
    foreach(property IN ITEMS ENVIRONMENT LABELS RESOURCE_LOCK FIXTURES_SETUP FIXTURES_REQUIRED)
        if(arg_${property})
            string(APPEND properties " ${property} [==[${arg_${property}}]==]")
        endif()
    endforeach()
    if(arg_RUN_SERIAL)
        string(APPEND properties " RUN_SERIAL ON")
    endif()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_${count}_tonare.cmake)
    file(WRITE ${file}
        "set(tonare_cmake [==[${CMAKE_COMMAND}]==])\n"
        "include([==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/DiscoveredTests.cmake]==])\n"
        "if(NOT EXISTS [==[${found}]==])\n"
        "    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "else()\n"
        "    ${add}([==[${found}]==] ${list} [==[${arg_PREFIX}]==] [==[${arg_SUFFIX}]==])\n"
        "    if(${list})\n"
        "        set_tests_properties(\${${list}} PROPERTIES ${properties})\n"
        "        list(APPEND tonare_discovered_tests \${${list}})\n"
        "    else()\n"
        "        add_test([==[${arg_PREFIX}.NO_TESTS_FOUND${arg_SUFFIX}]==] \"\${tonare_cmake}\" -E false)\n"
        "    endif()\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

function(tonare_gtest_tests target)
    _tonare_parse(tonare_gtest_tests "FILTER")
    # gtest_discover_tests adds a ctest file of its own; ours includes that one.
    get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
    # An empty keyword draws a warning from CMake 3.31's GoogleTest module.
    set(optional "")
    foreach(keyword IN ITEMS SUFFIX FILTER)
        if(NOT "${arg_${keyword}}" STREQUAL "")
            list(APPEND optional TEST_${keyword} "${arg_${keyword}}")
        endif()
    endforeach()
    gtest_discover_tests(${target}
        TEST_PREFIX ${arg_PREFIX}.
        ${optional}
        TEST_LIST tonare_tests_${target}_${count}
        NO_PRETTY_TYPES NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60)
    set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${includes})
    get_property(module_count TARGET ${target} PROPERTY CTEST_DISCOVERED_TEST_COUNTER)
    _tonare_write_include(${target} ${count} "${CMAKE_CURRENT_BINARY_DIR}/${target}[${module_count}]_tests.cmake"
                          tonare_include_gtests)
endfunction()

function(tonare_qtest_tests target)
    _tonare_parse(tonare_qtest_tests "")
    # The program lists its functions once built, in the environment its tests get.
    set(found ${CMAKE_CURRENT_BINARY_DIR}/${target}_${count}_functions.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        BYPRODUCTS ${found}
        COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D "ENVIRONMENT=${arg_ENVIRONMENT}"
                -D OUTPUT=${found} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/qtest_functions.cmake
        VERBATIM)
    _tonare_write_include(${target} ${count} ${found} tonare_add_qtests)
endfunction()

# Marks the programs a VM-tier test runs in the guest (`$<TARGET_FILE:...>` among its arguments).
function(tonare_mark_run_elsewhere)
    foreach(argument IN LISTS ARGN)
        if(argument MATCHES "^\\$<TARGET_FILE:([^>]+)>$")
            set_property(TARGET ${CMAKE_MATCH_1} PROPERTY TONARE_REGISTRATIONS_ELSEWHERE ON)
        endif()
    endforeach()
endfunction()

# A test that never runs: fails the configuration when a test program under the
# DIRECTORIES is not registered above nor run in the VM tier, and with SOURCES,
# when a source file there holding GoogleTest cases or a QTest class is built
# into no such program (for the build that builds them all).
function(tonare_check_every_test_runs)
    cmake_parse_arguments(PARSE_ARGV 0 arg "SOURCES" "" "DIRECTORIES")
    set(registered_sources "")
    set(unregistered "")
    foreach(directory IN LISTS arg_DIRECTORIES)
        _tonare_targets(${directory} targets)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            get_target_property(libraries ${target} LINK_LIBRARIES)
            # The precompiled header's carrier is a program with no cases.
            if(NOT type STREQUAL "EXECUTABLE" OR NOT libraries MATCHES "GTest::|Qt6::Test"
               OR target STREQUAL "tonare_test_pch")
                continue()
            endif()
            get_target_property(registrations ${target} TONARE_REGISTRATIONS)
            get_target_property(elsewhere ${target} TONARE_REGISTRATIONS_ELSEWHERE)
            if(NOT registrations AND NOT elsewhere)
                list(APPEND unregistered "program ${target}")
                continue()
            endif()
            get_target_property(sources ${target} SOURCES)
            get_target_property(source_dir ${target} SOURCE_DIR)
            foreach(source IN LISTS sources)
                get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
                list(APPEND registered_sources ${source})
            endforeach()
        endforeach()
    endforeach()
    if(arg_SOURCES)
        foreach(directory IN LISTS arg_DIRECTORIES)
            file(GLOB_RECURSE candidates CONFIGURE_DEPENDS ${directory}/*.cpp)
            foreach(candidate IN LISTS candidates)
                file(STRINGS ${candidate} cases REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|QTEST_[A-Z_]*MAIN)\\(")
                if(cases AND NOT candidate IN_LIST registered_sources)
                    list(APPEND unregistered "source ${candidate}")
                endif()
            endforeach()
        endforeach()
    endif()
    if(unregistered)
        list(JOIN unregistered "\n  " unregistered)
        message(FATAL_ERROR "Tests that would never run (register them with tonare_gtest_tests or "
                            "tonare_qtest_tests, see tests/support/TonareTests.cmake):\n  ${unregistered}")
    endif()
endfunction()

# A directory property gathered from <directory> and every folder below it.
function(_tonare_gather directory property result)
    get_property(items DIRECTORY ${directory} PROPERTY ${property})
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        _tonare_gather(${subdirectory} ${property} more)
        list(APPEND items ${more})
    endforeach()
    set(${result} ${items} PARENT_SCOPE)
endfunction()

function(_tonare_targets directory result)
    _tonare_gather(${directory} BUILDSYSTEM_TARGETS targets)
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Every test of <directory> and the folders below it, for rules that reach all of them:
#   tonare_collect_tests(<directory> <result variable>)
function(tonare_collect_tests directory result)
    _tonare_gather(${directory} TESTS tests)
    set(${result} ${tests} PARENT_SCOPE)
endfunction()
