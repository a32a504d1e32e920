# Run at install time (`cmake --install`, CPack): the Debian changelog, signed by the
# maintainer, compressed without name or time stamp as Debian wants it. Takes
# TONARE_CHANGELOG_IN, TONARE_CHANGELOG_STAGING (a folder of the build),
# TONARE_DOCDIR and the template's @-variables.
include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
string(RANDOM LENGTH 12 run)
set(staging ${TONARE_CHANGELOG_STAGING}/changelog-${run})
configure_file(${TONARE_CHANGELOG_IN} ${staging}/changelog @ONLY)
execute_process(COMMAND gzip -9n ${staging}/changelog COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL ${staging}/changelog.gz DESTINATION ${CMAKE_INSTALL_PREFIX}/${TONARE_DOCDIR}
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE ${staging})
