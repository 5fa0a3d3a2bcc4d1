# The Debian package, from the release build: `cpack -G DEB` (or `make package`) in build/release.
set(CPACK_PACKAGE_NAME cv3)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The cv3 project")
set(CPACK_PACKAGE_CONTACT "Seed 975cb8be maintainers <maintainers@users.noreply.c-seed-975cb8be.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "channel data tool and library for a family of satellite receivers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "cv3 turns the editable text channel list (TNF) into the receiver's memory\n"
       "images and download file and back, packs channel lists into a compressed\n"
       "container, and moves data to and from the receiver over a serial line.\n"
       "libCV3Dll.so offers the same to host channel editors through C exports,\n"
       "with headers, a pkg-config file and a CMake package.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
