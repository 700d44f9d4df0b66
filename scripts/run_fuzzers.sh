#!/bin/bash
# Bounded fuzzing of every target (about seven minutes); any finding fails the run.
#   run_fuzzers.sh [CONVERT_SECONDS [FILTER_SECONDS [VPR_SECONDS [JSON_SECONDS [UST_SECONDS [MUSICXML_SECONDS]]]]]]
set -euo pipefail
cd "$(dirname "$0")/.."
convert_seconds="${1:-150}"
filter_seconds="${2:-30}"
vpr_seconds="${3:-60}"
json_seconds="${4:-45}"
ust_seconds="${5:-60}"
musicxml_seconds="${6:-60}"
cmake --preset sanitize -B build/fuzz -DQUORVANE_BUILD_FUZZ=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target convert_document_fuzzer filter_list_fuzzer vpr_reader_fuzzer \
  json_events_fuzzer ust_reader_fuzzer musicxml_reader_fuzzer
scripts/fuzz_campaign.sh build/fuzz convert_document_fuzzer "$convert_seconds"
scripts/fuzz_campaign.sh build/fuzz filter_list_fuzzer "$filter_seconds"
scripts/fuzz_campaign.sh build/fuzz vpr_reader_fuzzer "$vpr_seconds"
scripts/fuzz_campaign.sh build/fuzz json_events_fuzzer "$json_seconds"
scripts/fuzz_campaign.sh build/fuzz ust_reader_fuzzer "$ust_seconds"
scripts/fuzz_campaign.sh build/fuzz musicxml_reader_fuzzer "$musicxml_seconds"
