#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (in build-fuzz/) and runs
# each for the given seconds (default 60), one after another, on its seed
# corpus. New inputs found go to build-fuzz/fuzz/corpus/NAME/; a crash, a
# sanitizer report, a broken check or an input that takes more than 10 s
# stops that target, leaves the input in build-fuzz/fuzz/artifacts/NAME/ and
# makes the script exit 1. Keep such an input in tests/fuzz/NAME/ once fixed.
#
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

./scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIMVALE_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzzers -j"$(nproc)"

out=build-fuzz/fuzz
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets <"$out/targets.txt"
fi

status=0
for name in "${targets[@]}"; do
  corpus="$out/corpus/$name"
  artifacts="$out/artifacts/$name/"
  log="$out/$name.log"
  mkdir -p "$corpus" "$artifacts"
  if "$out/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts" "$corpus" "fuzz/corpus/$name" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "fuzz $name: ${runs:-?} runs in ${seconds} s, nothing found"
  else
    echo "fuzz $name: FAILED (log $log, inputs in $artifacts)"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
