# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, so that std::thread and std::mutex exist), running the results under
# Wine. Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MRA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MRA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MRA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MRA_MINGW_TRIPLE}-windres)

# Libraries and packages come from the MinGW sysroot or from a package folder
# named directly (GTest_DIR=<prefix>/lib/cmake/GTest), never from the build
# machine's own /usr; programs (the code generators) do.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MRA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The MinGW runtime DLLs (libstdc++, libgcc, winpthread) are linked in, so the
# programs run under Wine or on Windows without anything copied next to them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Lets gtest_discover_tests and CTest run the test programs on this machine.
# Debian's wine64 package puts the 64-bit loader here; /usr/bin/wine is only a
# wrapper that looks for the 32-bit one first. scripts/wine-run.sh starts each
# program again when Wine itself failed to start it. With MRA_WINEPREFIX the
# programs run in that prefix, quietly, whoever starts the build or CTest.
set(MRA_WINEPREFIX "" CACHE PATH "Wine prefix for running the cross-built programs (empty: Wine's default)")
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(MRA_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  set(MRA_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
  if(MRA_WINE AND MRA_WINEPREFIX)
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${MRA_WINEPREFIX} WINEDEBUG=-all
        "WINEDLLOVERRIDES=mscoree,mshtml=" ${MRA_WINE_RUN} ${MRA_WINE})
  elseif(MRA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${MRA_WINE_RUN} ${MRA_WINE})
  endif()
endif()
