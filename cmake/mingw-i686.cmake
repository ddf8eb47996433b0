# The 32-bit program as shipped. This kernel runs no 32-bit code: its tests run
# under 32-bit Wine in a Debian root where qemu runs 32-bit code in user mode
# (tools/emulate-i686, which QUANTILO_WINE_MACHINE names to the scripts that
# run many Windows programs in one go).
# The compilers of the Win32 thread model: the POSIX model's runtime brings a
# threads library of 32 KB into a program that has one thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(QUANTILO_WINE_MACHINE ${CMAKE_CURRENT_LIST_DIR}/../tools/emulate-i686)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUANTILO_WINE_MACHINE} ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run)
