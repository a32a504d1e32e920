# lv2_validate (package lv2-dev, with sord_validate from sordi) on every Turtle
# file of a bundle. It exits 0 whatever it finds, so its closing "Found N errors"
# line decides, and a file of the bundle it skips (unreadable) fails too.
#   cmake -D BUNDLE=<bundle folder> -P lv2_validate.cmake
foreach(tool IN ITEMS lv2_validate sord_validate)
    find_program(path_${tool} ${tool})
    if(NOT path_${tool})
        message(FATAL_ERROR "${tool} is not installed (packages lv2-dev and sordi)")
    endif()
endforeach()
if(NOT EXISTS ${BUNDLE}/manifest.ttl)
    message(FATAL_ERROR "no bundle at ${BUNDLE}: build it first")
endif()
file(GLOB files ${BUNDLE}/*.ttl)
execute_process(COMMAND ${path_lv2_validate} ${files} OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
# It skips a file of its own LV2 data that Debian does not ship; never one of ours.
string(FIND "${out}" "Skipping file ${BUNDLE}" skipped)
if(NOT skipped EQUAL -1)
    message(FATAL_ERROR "lv2_validate did not read every file of the bundle")
elseif(NOT out MATCHES "Found ([0-9]+) errors? among [0-9]+ files")
    message(FATAL_ERROR "no \"Found N errors among M files\" line")
elseif(NOT CMAKE_MATCH_1 EQUAL 0)
    message(FATAL_ERROR "lv2_validate found ${CMAKE_MATCH_1} errors")
endif()
