#!/usr/bin/env bash
# Runs the start-up benchmark (see tests/bench/StartupBench.cpp) under Xvfb: the console and a
# bare Qt window started in turn, with the medians of their start times and memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh" xvfb xauth
cmake --build "$root/build" --target tavolux_bench_startup >/dev/null
xvfb-run -a -s "-screen 0 1280x800x24" "$root/build/tests/bench/tavolux_bench_startup" "$@"
