#!/usr/bin/env bash
# Builds the Debian package of the console, its command line and the simulated unit from the
# build folder the README builds in (build/, configured as the README does when it is not yet),
# and prints its path.
#
#   bash tools/package.sh [--check] [--install]
#
# --check   tries the package without installing it: lintian (errors fail), the desktop entry
#           and the AppStream file validated, the package unpacked into a temporary folder and
#           its programs run from there (their --help and man pages, the console offscreen
#           starting and ending when asked to).
# --install installs it with apt as a user would (with sudo unless root; meant for CI), checks that the
#           programs, the man page and the menu entry are there, removes it again with its
#           configuration, and checks that none of its files is left behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0 install=0
for argument in "$@"; do
    case $argument in
    --check) check=1 ;;
    --install) install=1 ;;
    *) echo "usage: bash tools/package.sh [--check] [--install]" >&2; exit 2 ;;
    esac
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

bash "$root/tools/install-deps.sh" dpkg-dev file
[ "$check" -eq 1 ] && bash "$root/tools/install-deps.sh" lintian desktop-file-utils appstream man-db
build=$root/build
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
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

# Runs the console offscreen from PROGRAM with a home of its own, waits until it is up, asks it
# to end as a desktop's log-out does, and fails unless it ended in time and well.
console_starts_and_ends() {
    local program=$1 home
    home=$(mktemp -d)
    (cd "$home" && HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
        XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen exec "$program") &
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
    rm -rf "$home"
}

if [ "$check" -eq 1 ]; then
    lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$package" ||
        fail "lintian found errors"
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked"' EXIT
    dpkg -x "$package" "$unpacked"
    desktop-file-validate "$unpacked"/usr/share/applications/*.desktop || fail "desktop entry"
    grep -q '^Name\[es\]=' "$unpacked"/usr/share/applications/*.desktop ||
        fail "the desktop entry has no Spanish name"
    appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml ||
        fail "AppStream file"
    for program in tavolux tavolux-cli tavolux-unitsim; do
        "$unpacked/usr/bin/$program" --help | grep -q "^Usage: .*$program" ||
            fail "$program --help"
        page=$unpacked/usr/share/man/man1/$program.1.gz
        MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null | grep . &&
            fail "the man page of $program has faults"
        MANWIDTH=80 man -l "$page" | grep -q "$program" || fail "the man page of $program"
    done
    console_starts_and_ends "$unpacked/usr/bin/tavolux"
    echo "package check: passed"
fi

if [ "$install" -eq 1 ]; then
    name=$(dpkg-deb -f "$package" Package)
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >/dev/null
    files=$(dpkg -L "$name" | while read -r path; do if [ -f "$path" ]; then echo "$path"; fi; done)
    for program in tavolux tavolux-cli tavolux-unitsim; do
        command -v "$program" >/dev/null || fail "$program is not on the PATH once installed"
    done
    man -w tavolux-cli >/dev/null || fail "man tavolux-cli finds no page once installed"
    [ -f /usr/share/applications/com.brindlecosignals.Tavolux.desktop ] ||
        fail "no menu entry once installed"
    tavolux-cli --help >/dev/null || fail "tavolux-cli --help once installed"
    console_starts_and_ends "$(command -v tavolux)"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$name" >/dev/null
    dpkg -s "$name" >/dev/null 2>&1 && fail "still installed after its removal"
    left=$(for path in $files; do if [ -e "$path" ]; then echo "$path"; fi; done)
    [ -z "$left" ] || fail "left behind after its removal: $left"
    echo "package install and removal: passed"
fi
