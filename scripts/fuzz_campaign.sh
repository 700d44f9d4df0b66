#!/bin/bash
# Runs one fuzz target for a bounded time over a corpus seeded from the
# fixtures, fuzz/seeds and the shared real files; exits non-zero on any finding.
#
#   scripts/fuzz_campaign.sh BUILD_DIR TARGET SECONDS [WORK_DIR] [extra libFuzzer flags...]
#
# WORK_DIR (default BUILD_DIR/fuzz-work) keeps the growing corpus between runs
# and receives crash artifacts and the log.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
target="$2"
seconds="$3"
work="${4:-$build/fuzz-work}"
shift $(($# < 4 ? $# : 4))
shared="${QUORVANE_SHARED_DIR:-$root/../shared}"
fuzzer="$build/fuzz/$target"
[ -x "$fuzzer" ] || { echo "fuzz_campaign: no $fuzzer; build it first" >&2; exit 2; }

corpus="$work/corpus-$target"
artifacts="$work/artifacts-$target"
mkdir -p "$corpus" "$artifacts"

case "$target" in
  convert_document_fuzzer)
    # The first byte picks the settings: 0x00 plain, 0x13 ImportOPE + ImportVEL through the file driver.
    n=0
    for seed in "$root"/fuzz/seeds/*.vsqx "$root"/tests/fixtures/*.vsqx "$root"/tests/fixtures/*/*.vsqx \
                "$shared"/corpus/real/vsqx/*.vsqx; do
      [ -f "$seed" ] || continue
      n=$((n + 1))
      { printf '\000'; cat "$seed"; } >"$corpus/seed-$n-plain"
      { printf '\023'; cat "$seed"; } >"$corpus/seed-$n-driver"
    done
    flags=(-dict="$root/fuzz/vsqx.dict" -max_len=102400)
    ;;
  vpr_reader_fuzzer)
    # Bit 5 of the first byte: the rest is sequence.json alone. Each real project
    # seeds the archive as it is and its JSON, in memory and through the driver
    # (0x10) with ImportOPE + ImportVEL (0x03). The JSON is taken out here, at run time.
    n=0
    for seed in "$shared"/corpus/real/vpr/*.vpr; do
      [ -f "$seed" ] || continue
      n=$((n + 1))
      { printf '\000'; cat "$seed"; } >"$corpus/seed-$n-archive"
      { printf '\023'; cat "$seed"; } >"$corpus/seed-$n-archive-driver"
      python3 - "$seed" "$corpus/seed-$n-json" "$corpus/seed-$n-json-driver" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    names = [n for n in archive.namelist() if n.replace("\\", "/") == "Project/sequence.json"]
    json = archive.read(names[0])
for path, choice in ((sys.argv[2], b"\x20"), (sys.argv[3], b"\x33")):
    with open(path, "wb") as f:
        f.write(choice + json)
PY
    done
    flags=(-dict="$root/fuzz/vpr.dict" -max_len=262144)
    ;;
  ust_reader_fuzzer)
    # Each real song, in memory and through the driver (0x10) with ImportOPE + ImportVEL (0x03).
    n=0
    for seed in "$shared"/corpus/real/ust/*.ust; do
      [ -f "$seed" ] || continue
      n=$((n + 1))
      { printf '\000'; cat "$seed"; } >"$corpus/seed-$n-plain"
      { printf '\023'; cat "$seed"; } >"$corpus/seed-$n-driver"
    done
    flags=(-dict="$root/fuzz/ust.dict" -max_len=65536)
    ;;
  json_events_fuzzer)
    # The first byte is the event that stops the read (0 for none); each real
    # project's JSON seeds it read whole and stopped early.
    n=0
    for seed in "$shared"/corpus/real/vpr/*.vpr; do
      [ -f "$seed" ] || continue
      n=$((n + 1))
      python3 - "$seed" "$corpus/seed-$n-whole" "$corpus/seed-$n-stopped" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    names = [n for n in archive.namelist() if n.replace("\\", "/") == "Project/sequence.json"]
    json = archive.read(names[0])
for path, choice in ((sys.argv[2], b"\x00"), (sys.argv[3], b"\x07")):
    with open(path, "wb") as f:
        f.write(choice + json)
PY
    done
    flags=(-dict="$root/fuzz/vpr.dict" -max_len=65536)
    ;;
  musicxml_reader_fuzzer)
    # Each score as a document (0x00), through the driver with ImportOPE + ImportVEL
    # (0x13), and packed into an archive (0x20, 0x33).
    n=0
    for seed in "$root"/fuzz/seeds/*.musicxml "$shared"/corpus/real/musicxml/*.musicxml; do
      [ -f "$seed" ] || continue
      n=$((n + 1))
      for choice in 000 023 040 063; do
        { printf "\\$choice"; cat "$seed"; } >"$corpus/seed-$n-$choice"
      done
    done
    flags=(-dict="$root/fuzz/musicxml.dict" -max_len=65536)
    ;;
  filter_list_fuzzer)
    for seed in "$root"/fuzz/filter_seeds/*; do
      [ -f "$seed" ] && cp "$seed" "$corpus/"
    done
    flags=(-max_len=4096)
    ;;
  *)
    echo "fuzz_campaign: unknown target $target" >&2
    exit 2
    ;;
esac

# A private TMPDIR keeps the target's scratch files out of everyone's way.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
log="$work/$target.log"
echo "fuzz_campaign: $target for ${seconds}s, corpus $corpus, log $log"
status=0
TMPDIR="$scratch" "$fuzzer" "${flags[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" "$corpus" >"$log" 2>&1 || status=$?
grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
grep -E '^#[0-9]+' "$log" | tail -1 || true
if [ "$status" -ne 0 ]; then
  echo "fuzz_campaign: $target found a fault (exit $status); artifacts in $artifacts" >&2
  tail -60 "$log" >&2
fi
exit "$status"
