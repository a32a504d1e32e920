# CMake helpers shared by the test folders.

# The SDL 1.2 the build links: classic SDL 1.2 (Debian 12's 1.2.15) or
# sdl12-compat, which numbers its releases from 1.2.50 (Debian 13's 1.2.68).
# Where it is classic, Debian's libsdl1.2-compat puts sdl12-compat beside it in
# a folder of its own, and every test through SDL runs once more on that.
if(SDL_VERSION VERSION_LESS 1.2.50)
    set(TONARE_SDL12 classic)
    set(TONARE_SDL12_COMPAT_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/sdl12-compat)
else()
    set(TONARE_SDL12 sdl12-compat)
    set(TONARE_SDL12_COMPAT_DIR "")
endif()

# One ctest entry per GoogleTest filter of one test program, each its own
# process (for process-wide state such as SDL's audio or a worker left stuck):
#   tonare_add_gtest_cases(<program> <prefix> [SDL12] [TIMEOUT <seconds>]
#                          [ENVIRONMENT <VAR=value>...] CASES <suffix>=<filter>...)
# adds <prefix>_<suffix>, running <program> --gtest_filter=<filter>. With SDL12
# (a test that plays through SDL) each entry is told which SDL 1.2 it must run
# on (TONARE_SDL12, checked by tests/support/sdl_library.h), and where the
# build's SDL 1.2 is classic, <prefix>_<suffix>_sdl12compat runs it again on
# sdl12-compat.
function(tonare_add_gtest_cases program prefix)
    cmake_parse_arguments(PARSE_ARGV 2 arg "SDL12" "TIMEOUT" "ENVIRONMENT;CASES")
    if(arg_UNPARSED_ARGUMENTS OR NOT arg_CASES)
        message(FATAL_ERROR "tonare_add_gtest_cases: expected CASES <suffix>=<filter>..., got ${ARGN}")
    endif()
    set(runs "")
    if(arg_SDL12)
        list(APPEND runs ${TONARE_SDL12})
        if(TONARE_SDL12_COMPAT_DIR)
            list(APPEND runs sdl12-compat)
        endif()
    endif()
    foreach(case IN LISTS arg_CASES)
        string(FIND "${case}" "=" at)
        if(at LESS 1)
            message(FATAL_ERROR "tonare_add_gtest_cases: \"${case}\" is not <suffix>=<filter>")
        endif()
        string(SUBSTRING "${case}" 0 ${at} suffix)
        math(EXPR from "${at} + 1")
        string(SUBSTRING "${case}" ${from} -1 filter)
        if(NOT runs)
            tonare_add_gtest_run(${program} ${prefix}_${suffix} "${filter}" "${arg_TIMEOUT}" "${arg_ENVIRONMENT}" "")
        endif()
        foreach(run IN LISTS runs)
            set(name ${prefix}_${suffix})
            set(library_path "")
            set(environment ${arg_ENVIRONMENT})
            if(run STREQUAL "sdl12-compat")
                # SDL 2 and libpulse keep no frame pointers: LeakSanitizer's fast
                # unwinder stops at their frames, and suppressions need whole stacks.
                list(TRANSFORM environment REPLACE "^(LSAN_OPTIONS=.*)$" "\\1:fast_unwind_on_malloc=0")
            endif()
            if(run STREQUAL "sdl12-compat" AND NOT TONARE_SDL12 STREQUAL "sdl12-compat")
                string(APPEND name _sdl12compat)
                set(library_path ${TONARE_SDL12_COMPAT_DIR})
            endif()
            tonare_add_gtest_run(${program} ${name} "${filter}" "${arg_TIMEOUT}"
                "${environment};TONARE_SDL12=${run}" "${library_path}")
        endforeach()
    endforeach()
endfunction()

# One entry of tonare_add_gtest_cases; `library_path` goes before LD_LIBRARY_PATH.
function(tonare_add_gtest_run program name filter timeout environment library_path)
    add_test(NAME ${name} COMMAND ${program} --gtest_filter=${filter})
    if(timeout)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout})
    endif()
    list(FILTER environment EXCLUDE REGEX "^$")
    if(environment)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    endif()
    if(library_path)
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT_MODIFICATION "LD_LIBRARY_PATH=path_list_prepend:${library_path}")
    endif()
endfunction()
