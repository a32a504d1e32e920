# The package's maintainer, named when the package or the changelog is made (never at
# configure time, so `make run` needs none): TONARE_MAINTAINER from packaging/maintainer.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/maintainer
                OUTPUT_VARIABLE TONARE_MAINTAINER OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${why}")
endif()
