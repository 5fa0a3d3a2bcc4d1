# cv3 compiles against a copy of CLI11's headers (HEADERS, the folder with CLI.hpp) in the build tree.
# CLI11's Validators.hpp defines its eight ready-made validators (ExistingFile, Number, ...) as
# namespace-scope constants: every source file that includes CLI11 builds its own set at start-up and
# destroys it at exit, which for cv3's thirty such files was a third of the work of `cv3 --version`.
# In the copy they are inline variables, one set for the whole program.
# TARGET compiles as one unit (cmake/OneUnit.cmake), in a tenth of the time: each of cv3's commands
# keeps its own names in a namespace of its own (cv3::cli::<command>_command), not just an unnamed one.
function(cv3_use_cli11 target headers)
  if(NOT EXISTS ${headers}/CLI.hpp)
    message(FATAL_ERROR "CLI11 not found in ${headers} (scripts/install-deps.sh installs libcli11-dev)")
  endif()
  set(copy ${CMAKE_BINARY_DIR}/cli11/CLI)
  if(IS_SYMLINK ${copy})  # an older build tree linked the headers themselves here
    file(REMOVE ${copy})
  endif()
  file(GLOB files ${headers}/*.hpp)
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    file(READ ${file} text)
    if(name STREQUAL "Validators.hpp")
      string(REGEX MATCHALL "\nconst " constants "${text}")
      list(LENGTH constants count)
      if(NOT count EQUAL 8)
        message(FATAL_ERROR "${file}: expected CLI11's eight validator constants, found ${count}")
      endif()
      string(REPLACE "\nconst " "\ninline const " text "${text}")
    endif()
    file(WRITE ${copy}/${name}.new "${text}")
    file(COPY_FILE ${copy}/${name}.new ${copy}/${name} ONLY_IF_DIFFERENT)
    file(REMOVE ${copy}/${name}.new)
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  target_include_directories(${target} SYSTEM BEFORE PRIVATE ${CMAKE_BINARY_DIR}/cli11)
  cv3_one_unit(${target})
endfunction()
