# Cross-builds for 32-bit Windows with Debian's mingw-w64. The -posix compilers: the default thread
# model (win32) has no std::thread or std::mutex. Everything links statically, so the programs and
# DLLs import only system DLLs (no libstdc++, libgcc or libwinpthread DLL to ship beside them).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CV3_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${CV3_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CV3_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CV3_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${CV3_MINGW_TRIPLET}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${CV3_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)
