# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads); programs and tests run under Wine.
# TAVRIN_WINDOWS_DEPS names the prefix that scripts/windows/deps.sh built the libraries into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(tavrin_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tavrin_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tavrin_host}-g++-posix)
set(CMAKE_RC_COMPILER ${tavrin_host}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVRIN_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${tavrin_host} ${TAVRIN_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine, through a wrapper that gives its rare failed process start one more try.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-test.sh")

# The libraries of the dependency prefix: wxWidgets through its wx-config, cJSON through pkg-config.
if(TAVRIN_WINDOWS_DEPS)
  set(wxWidgets_CONFIG_EXECUTABLE ${TAVRIN_WINDOWS_DEPS}/bin/wx-config)
  set(ENV{PKG_CONFIG_LIBDIR} ${TAVRIN_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
