#!/usr/bin/env bash
# Builds the Debian package of the console, its command line and the simulated unit from the
# build folder the README builds in (build/, configured as the README does when it is not yet),
# and prints its path.
#
#   bash tools/package.sh [--arch arm64] [--check] [--install]
#
# --arch arm64  builds it for arm64 instead, in build-arm64/ (tools/setup-arm64.sh prepares this
#           machine for that; the programs run here under qemu-user for the man pages and the
#           checks).
# --check   tries the package without installing it: lintian (errors fail), the desktop entry
#           and the AppStream file validated, the package unpacked into a temporary folder and
#           its programs run from there (their --help and man pages, the console offscreen
#           starting and ending when asked to).
# --install installs it with apt as a user would, on a clean Debian 12 made for it with
#           debootstrap (sudo unless root; about two minutes), checks that the programs, the man
#           page and the menu entry are there and that the console starts and ends, removes it
#           again with its configuration, and checks that none of its files is left behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: bash tools/package.sh [--arch arm64] [--check] [--install]"
check=0 install=0 arch=""
while [ $# -gt 0 ]; do
    case $1 in
    --check) check=1 ;;
    --install) install=1 ;;
    --arch)
        [ "${2:-}" = arm64 ] || { echo "$usage (the only other architecture is arm64)" >&2; exit 2; }
        arch=$2
        shift
        ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
    shift
done
if [ -n "$arch" ] && [ "$install" -eq 1 ]; then
    echo "--install tries the package on a Debian of this machine's own architecture only" >&2
    exit 2
fi
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

bash "$root/tools/install-deps.sh" dpkg-dev file
[ "$check" -eq 1 ] && bash "$root/tools/install-deps.sh" lintian desktop-file-utils appstream man-db
if [ "$arch" = arm64 ]; then
    bash "$root/tools/setup-arm64.sh"
    build=$root/build-arm64
else
    build=$root/build
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
fi
cmake --build "$build" --target tavolux tavolux-cli tavolux-unitsim tavolux_man_pages tavolux_changelog
rm -f "$build"/tavolux_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/tavolux_*.deb)
echo "$package"

fail() {
    echo "package check: $*" >&2
    exit 1
}

# Runs the console offscreen in a home of its own (HOME, a path as RUNNER... sees it; RUNNER...
# is the command that runs it: env with a PATH, or a chroot), waits until it is up, asks it to
# end as a desktop's log-out does, and fails unless it ended in time and well.
console_starts_and_ends() {
    local home=$1
    shift
    "$@" mkdir -p -m 700 "$home"
    # exec all the way down, so that the signal reaches the console itself.
    "$@" sh -c 'cd "$1" && exec env HOME="$1" XDG_RUNTIME_DIR="$1" QT_QPA_PLATFORM=offscreen tavolux' \
        sh "$home" &
    local pid=$! waited=0
    sleep 3
    kill -0 "$pid" 2>/dev/null || fail "the console ended by itself at start"
    kill -TERM "$pid"
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        fail "the console did not end within 10 s of SIGTERM"
    fi
    wait "$pid" || fail "the console ended with exit code $? on SIGTERM"
}

# Temporary folders, removed however the script ends.
temporary=()
trap 'for folder in "${temporary[@]}"; do $sudo rm -rf "$folder"; done' EXIT

if [ "$check" -eq 1 ]; then
    lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$package" ||
        fail "lintian found errors"
    unpacked=$(mktemp -d)
    temporary+=("$unpacked")
    dpkg -x "$package" "$unpacked"
    desktop-file-validate "$unpacked"/usr/share/applications/*.desktop || fail "desktop entry"
    grep -q '^Name\[es\]=' "$unpacked"/usr/share/applications/*.desktop ||
        fail "the desktop entry has no Spanish name"
    appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml ||
        fail "AppStream file"
    for program in tavolux tavolux-cli tavolux-unitsim; do
        help=$("$unpacked/usr/bin/$program" --help) || fail "$program --help failed"
        grep -q "^Usage: .*$program" <<<"$help" || fail "$program --help shows no usage"
        page=$unpacked/usr/share/man/man1/$program.1.gz
        MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null | grep . &&
            fail "the man page of $program has faults"
        text=$(MANWIDTH=80 man -l "$page") || fail "the man page of $program cannot be read"
        grep -q "$program" <<<"$text" || fail "the man page of $program does not name it"
    done
    console_starts_and_ends "$unpacked/home" env PATH="$unpacked/usr/bin:$PATH"
    echo "package check: passed"
fi

if [ "$install" -eq 1 ]; then
    # A clean Debian 12 of the smallest kind, from the apt sources of this machine, so that apt
    # has to pull in everything the package needs.
    bash "$root/tools/install-deps.sh" debootstrap
    clean=$(mktemp -d)
    temporary+=("$clean")
    mirror=$(grep -rhoE "^(deb |URIs: )https?://[^ ]*/debian/?" /etc/apt/sources.list \
        /etc/apt/sources.list.d/ 2>/dev/null || true)
    mirror=${mirror%%$'\n'*}
    mirror=${mirror#deb }
    mirror=${mirror#URIs: }
    $sudo debootstrap --variant=minbase bookworm "$clean" "${mirror:-http://deb.debian.org/debian}" \
        >"$build/package-clean-root.log" 2>&1 || fail "no clean Debian root (see $build/package-clean-root.log)"
    $sudo cp "$package" "$clean/tmp/"
    inside() { $sudo chroot "$clean" env DEBIAN_FRONTEND=noninteractive "$@"; }
    inside apt-get install -y -qq "/tmp/$(basename "$package")" >>"$build/package-clean-root.log" 2>&1 ||
        fail "apt cannot install it on a clean Debian 12 (see $build/package-clean-root.log)"
    name=$(dpkg-deb -f "$package" Package)
    files=$(inside dpkg -L "$name" | while read -r path; do
        if [ -f "$clean$path" ]; then echo "$path"; fi
    done)
    for program in tavolux tavolux-cli tavolux-unitsim; do
        inside sh -c "command -v $program" >/dev/null || fail "$program is not on the PATH once installed"
    done
    [ -f "$clean/usr/share/man/man1/tavolux-cli.1.gz" ] || fail "no man page of tavolux-cli once installed"
    [ -f "$clean/usr/share/applications/com.brindlecosignals.Tavolux.desktop" ] ||
        fail "no menu entry once installed"
    inside tavolux-cli --help >/dev/null || fail "tavolux-cli --help once installed"
    console_starts_and_ends /tmp/home $sudo chroot "$clean"
    inside apt-get purge -y -qq "$name" >>"$build/package-clean-root.log" 2>&1 || fail "apt cannot remove it"
    inside dpkg -s "$name" >/dev/null 2>&1 && fail "still installed after its removal"
    left=$(for path in $files; do if [ -e "$clean$path" ]; then echo "$path"; fi; done)
    [ -z "$left" ] || fail "left behind after its removal: $left"
    echo "package install on a clean Debian 12 and removal: passed"
fi
