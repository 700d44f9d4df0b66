#!/bin/bash
# Bounded fuzzing of both targets (about three minutes); any finding fails the run.
#   run_fuzzers.sh [CONVERT_SECONDS [FILTER_SECONDS]]
set -euo pipefail
cd "$(dirname "$0")/.."
convert_seconds="${1:-150}"
filter_seconds="${2:-30}"
cmake --preset sanitize -B build/fuzz -DQUORVANE_BUILD_FUZZ=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target convert_document_fuzzer filter_list_fuzzer
scripts/fuzz_campaign.sh build/fuzz convert_document_fuzzer "$convert_seconds"
scripts/fuzz_campaign.sh build/fuzz filter_list_fuzzer "$filter_seconds"
