#!/usr/bin/env bash
# Builds the benchmark in Release in its own build folder and runs it. Not part
# of the test command: its figures are for reading, not for passing.
#   scripts/bench.sh [--runs N]
# Without a display it runs under Xvfb (software OpenGL) when xvfb-run exists,
# else on SDL's dummy video driver.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGRIMVALE_BUILD_TESTS=OFF -DGRIMVALE_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target grimvale-bench assets
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" build-bench/bin/grimvale-bench "$@"
fi
exec build-bench/bin/grimvale-bench "$@"
