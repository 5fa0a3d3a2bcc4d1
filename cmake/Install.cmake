# The install layout, as a Debian tool and library:
#   bin/cv3
#   lib/<multiarch>/cv3/libCV3Dll.so, libzvrdll12.so, libcv3gui.so   (the encoder and the window
#                                                    module beside the library that loads them)
#   lib/<multiarch>/pkgconfig/cv3.pc, lib/<multiarch>/cmake/cv3/   (for host developers)
#   include/CV3Dll.h, zvrdll12.h
#   share/man/man1/cv3.1.gz, share/doc/cv3/ (docs and examples), the bash and zsh completions
#
# The libraries keep their unversioned names (see include/CV3Dll.h) in a directory of their own, off
# the loader's search path. Each carries $ORIGIN as its run path; cv3 carries the way from bin/ to
# them, relative too, so an unpacked or relocated tree works as it is. No run path names the current
# directory, and none is composed by CMake: in the build tree cv3 finds the encoder beside itself.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE PATH "Object code libraries (lib/<multiarch>)")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CV3_INSTALL_LIBRARYDIR ${CMAKE_INSTALL_LIBDIR}/cv3)
set(CV3_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/cv3)
set(CV3_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/cv3)

file(RELATIVE_PATH cv3_bin_to_libraries /${CMAKE_INSTALL_BINDIR} /${CV3_INSTALL_LIBRARYDIR})
set_target_properties(cv3 PROPERTIES INSTALL_RPATH "$ORIGIN/${cv3_bin_to_libraries}")

install(TARGETS cv3 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS CV3Dll zvrdll12 EXPORT cv3Targets
        LIBRARY DESTINATION ${CV3_INSTALL_LIBRARYDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The window module is loaded, never linked: it is no part of the CMake package.
if(TARGET cv3gui_module)
  install(TARGETS cv3gui_module LIBRARY DESTINATION ${CV3_INSTALL_LIBRARYDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/CV3Dll.h ${PROJECT_SOURCE_DIR}/include/zvrdll12.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# pkg-config: the prefix is found from the file's own place, so the unpacked package serves as well.
file(RELATIVE_PATH cv3_pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" cv3_pc_to_prefix "${cv3_pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/cv3.pc.in ${PROJECT_BINARY_DIR}/cv3.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cv3.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# CMake: find_package(cv3) gives cv3::CV3Dll and cv3::zvrdll12.
install(EXPORT cv3Targets NAMESPACE cv3:: DESTINATION ${CV3_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/cv3Config.cmake.in ${PROJECT_BINARY_DIR}/cv3Config.cmake
                              INSTALL_DESTINATION ${CV3_INSTALL_CMAKEDIR})
# Before 1.0 a minor version may change the header; after it only a major version does.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cv3ConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cv3Config.cmake ${PROJECT_BINARY_DIR}/cv3ConfigVersion.cmake
        DESTINATION ${CV3_INSTALL_CMAKEDIR})

# The manual page, compressed as Debian keeps them.
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/cv3.1.gz
                   COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/cv3.1 > ${PROJECT_BINARY_DIR}/cv3.1.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/docs/cv3.1 VERBATIM)
add_custom_target(cv3-manpage ALL DEPENDS ${PROJECT_BINARY_DIR}/cv3.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/cv3.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Completions where bash-completion and zsh look for them. zsh runs the bash completion through its
# bash emulation, so the one script serves both.
install(FILES ${PROJECT_SOURCE_DIR}/tools/completion/cv3.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME cv3)
set(CV3_BASH_COMPLETION ${CMAKE_INSTALL_FULL_DATADIR}/bash-completion/completions/cv3)
configure_file(${PROJECT_SOURCE_DIR}/tools/completion/_cv3.in ${PROJECT_BINARY_DIR}/_cv3 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/_cv3 DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CV3_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CV3_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(FILES ${PROJECT_SOURCE_DIR}/examples/small.tnf ${PROJECT_SOURCE_DIR}/examples/large.tnf
              ${PROJECT_SOURCE_DIR}/examples/host.c
        DESTINATION ${CV3_INSTALL_DOCDIR}/examples)
