#!/usr/bin/env bash
# Makes this amd64 Debian 12 ready to build for arm64 and to run what it built: the arm64
# architecture added to dpkg, the cross compiler and the :arm64 Qt and GoogleTest packages,
# qemu-user with the kernel told to hand it arm64 programs (binfmt_misc), and build-arm64/
# configured with cmake/arm64-linux-gnu.cmake. It changes nothing that is ready already.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
    $sudo apt-get update -qq
fi
bash "$root/tools/install-deps.sh" crossbuild-essential-arm64 qemu-user-static binfmt-support \
    qt6-base-dev:arm64 qt6-httpserver-dev:arm64 qt6-websockets-dev:arm64 qt6-tools-dev:arm64 \
    libqt6sql6-sqlite:arm64 libgtest-dev:arm64 libgmock-dev:arm64

# The tests start the simulated unit and tavolux-cli as programs of their own: the kernel must
# know to run an arm64 program through qemu.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/qemu-aarch64" ]; then
    [ -e "$binfmt/register" ] || $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
    $sudo update-binfmts --enable qemu-aarch64
fi

if [ ! -f "$root/build-arm64/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$root/build-arm64" -G Ninja -DTAVOLUX_WERROR=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/arm64-linux-gnu.cmake" >/dev/null
fi
