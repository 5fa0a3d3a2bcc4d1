# The Windows pair, CV3Dll.dll and zvrdll12.dll, under the names hosts load (no "lib" prefix). Each
# exports exactly what its .def file lists; -static (from the toolchain file) leaves only system
# DLLs to import.
set_target_properties(CV3Dll zvrdll12 PROPERTIES PREFIX "")
target_sources(CV3Dll PRIVATE ${PROJECT_SOURCE_DIR}/src/interface/CV3Dll.def)
target_sources(zvrdll12 PRIVATE ${PROJECT_SOURCE_DIR}/src/encoder/zvrdll12.def)

# cv3.exe: every subcommand of cv3 but emulate, which needs a pseudo-terminal and fails saying so
# (UnavailableCommands.win32.cpp); --gui says there are no windows (gui/Windows.headless.cpp).
file(GLOB cv3_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/cv3/*.cpp)
list(FILTER cv3_sources EXCLUDE REGEX "\\.(posix|win32)\\.cpp$")
list(FILTER cv3_sources EXCLUDE REGEX "/EmulateCommand\\.cpp$")
file(GLOB cv3_platform_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/cv3/*.win32.cpp)
add_executable(cv3 ${cv3_sources} ${cv3_platform_sources})
target_link_libraries(cv3 PRIVATE cv3core cv3gui)
add_dependencies(cv3 zvrdll12)
# CLI11 is header-only: the Linux copy serves, copied into a folder of its own (never all of
# /usr/include, whose Linux headers would shadow the Windows ones).
set(CV3_CLI11_HEADERS /usr/include/CLI CACHE PATH "CLI11's header folder (CLI/CLI.hpp)")
include(${PROJECT_SOURCE_DIR}/cmake/Cli11.cmake)
cv3_use_cli11(cv3 ${CV3_CLI11_HEADERS})
