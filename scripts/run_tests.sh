#!/bin/sh
# Builds and runs every test: native (debug, and again under ASan+UBSan), the
# Windows build under Wine with the plug-in's host harness, the comparison of
# both platforms' outputs, the release packages (left in dist/), bounded
# fuzzing, and the benchmark in quick mode.
#   run_tests.sh [--quick]   --quick skips the sanitizer build and the fuzzing
set -e
cd "$(dirname "$0")/.."
quick=no
[ "$1" = "--quick" ] && quick=yes
jobs="$(nproc)"

step() { printf '\n=== %s\n' "$*"; }

step "Packages"
scripts/setup.sh --all

step "Native build and tests"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

if [ "$quick" = no ]; then
  step "Native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset sanitize -j "$jobs"
fi

# One X display for every Windows test: an xvfb-run per test process races
# for a display number when ctest starts many at once.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  for number in $(seq 90 150); do
    [ -e "/tmp/.X$number-lock" ] && continue
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$number"
      trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
      break
    fi
  done
fi

step "Windows build, tests under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"

step "Release packages: the Windows zip and the Debian package"
scripts/package.sh
python3 tests/package/check_package.py

if [ "$quick" = no ]; then
  step "Bounded fuzzing"
  scripts/run_fuzzers.sh
fi

# After the fuzzing, so that the corpus it grew is replayed through both builds too.
step "Both platforms give the same verdicts and write the same bytes"
scripts/compare_platforms.sh build/debug build/windows

step "Benchmark, quick mode"
scripts/run_bench.sh --quick

step "All tests passed"
