#!/bin/bash
# The conversion benchmark: natively with pugixml and, cross-built, over MSXML
# under Wine. Every size is measured as a vsq3 song and as its vsq4 twin in
# the same run. Figures are reported side by side, never asserted.
#   run_bench.sh [Google Benchmark flags...]   native, all sizes (or --sizes=N,N)
#   run_bench.sh --quick                       small songs once, natively and under Wine; a 2 000-note
#                                              MusicXML score checked against the reference, then timed
#   run_bench.sh --wine-table [--runs=N]       under Wine: 10 000 and 30 000 notes against
#                                              MSXML's own load(path), and every real corpus file
#   run_bench.sh --vpr [--runs=N]              .vpr projects, natively and under Wine: a generated
#                                              100 000-note project and the largest real one
#   run_bench.sh --ust [--notes=N,...] [--runs=N]  .ust songs beside their vsq4 twins, natively and
#                                              under Wine: 10 000 to 300 000 sung notes
#   run_bench.sh --score [--notes=N] [--runs=N]
#                                              a generated 20 000-note MusicXML score, natively
#                                              beside pugixml's load, under Wine beside MSXML's
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=2  # the machine is shared
build_native() {
  cmake --preset release -B build/bench -DQUORVANE_BUILD_BENCH=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build build/bench -j "$jobs" --target "${1:-conversion_bench}"
}
build_windows() {
  cmake --preset windows -B build/winbench -DQUORVANE_BUILD_BENCH=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build build/winbench -j "$jobs" --target "${1:-conversion_bench}"
}
# The score benchmark on both platforms; both run even when one fails.
run_score() {
  build_native score_bench
  build_windows score_bench
  status=0
  echo "native:"
  build/bench/bench/score_bench "$@" | tee build/bench/score.txt || status=1
  echo "Windows build under Wine:"
  scripts/wine_run.sh build/winbench/bench/score_bench.exe "$@" 2>/dev/null | tr -d '\r' |
    tee build/winbench/score.txt || status=1
  return "$status"
}

case "${1:-}" in
--vpr)
  shift
  largest="$(ls -S ../shared/corpus/real/vpr/*.vpr 2>/dev/null | head -1)"
  [ -n "$largest" ] || { echo "$0: no ../shared/corpus/real/vpr" >&2; exit 2; }
  largest="$(cd "$(dirname "$largest")" && pwd)/$(basename "$largest")"
  cmake --preset release -B build/bench -DQUORVANE_BUILD_BENCH=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build build/bench -j "$jobs" --target vpr_bench
  echo "native:"
  build/bench/bench/vpr_bench "--project=$largest" "$@" | tee build/bench/vpr.txt
  cmake --preset windows -B build/winbench -DQUORVANE_BUILD_BENCH=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build build/winbench -j "$jobs" --target vpr_bench
  echo "Windows build under Wine:"
  scripts/wine_run.sh build/winbench/bench/vpr_bench.exe "--project=Z:$(printf '%s' "$largest" | tr / '\\')" "$@" \
    2>/dev/null | tr -d '\r' | tee build/winbench/vpr.txt
  ;;
--score)
  shift
  run_score "$@"
  ;;
--ust)
  shift
  cmake --preset release -B build/bench -DQUORVANE_BUILD_BENCH=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build build/bench -j "$jobs" --target ust_bench
  echo "native:"
  build/bench/bench/ust_bench "$@" | tee build/bench/ust.txt
  cmake --preset windows -B build/winbench -DQUORVANE_BUILD_BENCH=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build build/winbench -j "$jobs" --target ust_bench
  echo "Windows build under Wine:"
  scripts/wine_run.sh build/winbench/bench/ust_bench.exe "$@" 2>/dev/null | tr -d '\r' | tee build/winbench/ust.txt
  ;;
--wine-table)
  shift
  build_windows
  corpus="$(cd ../shared/corpus/real 2>/dev/null && pwd)" || { echo "$0: no ../shared/corpus/real" >&2; exit 2; }
  # Wine's Z: drive is the Unix root.
  windows_corpus="Z:$(printf '%s' "$corpus" | tr / '\\')"
  scripts/wine_run.sh build/winbench/bench/conversion_bench.exe --wine-table \
    "--corpus=${windows_corpus}\\vsqx,${windows_corpus}\\vsqx4" "$@" 2>&1 | tr -d '\r' |
    tee build/winbench/wine-table.txt
  ;;
--quick)
  build_native
  build/bench/bench/conversion_bench --quick | tee build/bench/quick.txt
  build_windows
  scripts/wine_run.sh build/winbench/bench/conversion_bench.exe --quick 2>/dev/null | tr -d '\r' |
    tee build/winbench/quick.txt
  # The summary's columns: notes, song, input MB, convert ms, ...
  native_ms=$(awk -F'|' '$2+0 == 10000 && $3 ~ /vsq3/ {print $5+0}' build/bench/quick.txt)
  windows_ms=$(awk -F'|' '$2+0 == 10000 && $3 ~ /vsq3/ {print $5+0}' build/winbench/quick.txt)
  awk -v w="$windows_ms" -v n="$native_ms" 'BEGIN { if (n > 0) printf "10 000 notes: Windows build (MSXML under Wine) %.0f ms, native %.0f ms, %.1f times (reported, not asserted)\n", w, n, w / n }'
  # The generated score is a score by the rules: the independent reference builds its twin, and the
  # conversion the benchmark times writes the bytes the reference writes for it.
  build_native score_bench
  score="$PWD/build/bench/score-2000"  # absolute: a relative output is taken from the source's folder
  rm -f "$score.vsq" "$score-reference.vsq"
  build/bench/bench/score_bench --write-score 2000 "$score.musicxml"
  python3 tests/oracle/musicxml_to_vsq4.py "$score.musicxml" "$score-twin.vsqx"
  python3 tests/oracle/reference_convert.py "$score-twin.vsqx" "$score-reference.vsq"
  build/bench/bench/score_bench --peak convert "$score.musicxml" "$score.vsq" >/dev/null
  cmp "$score.vsq" "$score-reference.vsq"
  run_score --quick
  ;;
*)
  build_native
  exec build/bench/bench/conversion_bench "$@"
  ;;
esac
