# Read by CPack as it builds the .deb: the Maintainer field.
include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TONARE_MAINTAINER}")
