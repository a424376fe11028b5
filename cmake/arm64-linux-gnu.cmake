# Builds for arm64 (aarch64) Debian on an amd64 Debian, with Debian's multiarch packages:
# crossbuild-essential-arm64 and the :arm64 Qt and GoogleTest -dev packages, installed by
# tools/test.sh --arm64. What is built runs here under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Programs (moc, rcc, lrelease, help2man) are the build machine's own; libraries, headers and
# CMake packages are the arm64 ones.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# How the build (man pages) and CTest run what was built.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)

# The Debian package made of this build (packaging/).
set(TAVOLUX_DEBIAN_ARCHITECTURE arm64)
