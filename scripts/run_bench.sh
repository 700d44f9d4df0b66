#!/bin/bash
# The conversion benchmark: natively with pugixml and, cross-built, over MSXML
# under Wine. --quick converts small songs once to check that it works and
# reports the Windows/native ratio; it asserts no timing.
#   run_bench.sh [--quick | Google Benchmark flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
cmake --preset release -B build/bench -DQUORVANE_BUILD_BENCH=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j "$jobs" --target conversion_bench
if [ "${1:-}" != "--quick" ]; then
  exec build/bench/bench/conversion_bench "$@"
fi
build/bench/bench/conversion_bench --quick | tee build/bench/quick.txt
cmake --preset windows -B build/winbench -DQUORVANE_BUILD_BENCH=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/winbench -j "$jobs" --target conversion_bench
scripts/wine_run.sh build/winbench/bench/conversion_bench.exe --quick 2>/dev/null | tr -d '\r' | tee build/winbench/quick.txt
native_ms=$(awk -F'|' '$2+0 == 10000 {print $4+0}' build/bench/quick.txt)
windows_ms=$(awk -F'|' '$2+0 == 10000 {print $4+0}' build/winbench/quick.txt)
awk -v w="$windows_ms" -v n="$native_ms" 'BEGIN { if (n > 0) printf "10 000 notes: Windows build (MSXML under Wine) %.0f ms, native %.0f ms, %.1f times (reported, not asserted)\n", w, n, w / n }'
