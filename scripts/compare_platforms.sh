#!/bin/sh
# Converts every fixture, the fuzzers' seeds, every corpus document (VOCALOID3
# and VOCALOID4 documents, VOCALOID5/6 projects, UTAU songs, MusicXML scores) and the documents of the fuzz
# corpus with the native vsqx2vsq and with vsqx2vsq.exe under Wine, and fails listing each document on which
# the two disagree: one converts and the other fails, both convert to
# different bytes, or both fail for different reasons. Where both refuse a
# document as not well-formed XML the parsers' own words may differ (the one
# check both run first words its refusals alike; a DOM refusing past it uses
# its own): the verdict is what must agree, and such a pair is listed as a NOTE.
#
# The fixtures, seeds and corpus documents convert with the settings off and
# on. A fuzz corpus entry is the fuzzer's input: its first byte picks the
# settings (bit 0 ImportOPE, bit 1 ImportVEL, bits 2-3 the code page: the
# default, 949, 1252, 936) and the rest is the document; each converts once
# with those. The fuzz corpus folders are those given, or else those
# scripts/run_fuzzers.sh grows for documents, songs and scores
# (build/fuzz/fuzz-work/corpus-convert_document_fuzzer, corpus-ust_reader_fuzzer,
# corpus-musicxml_reader_fuzzer)
# when they are there. Everything is written to a temporary folder, nothing into
# the repository.
# Usage: scripts/compare_platforms.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR [FUZZ_CORPUS_DIR...]
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 NATIVE_BUILD_DIR WINDOWS_BUILD_DIR [FUZZ_CORPUS_DIR...]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(dirname "$here")"
shared="$(cd "$repo/../shared" 2>/dev/null && pwd || true)"
native="$(cd "$1" && pwd)/cli/vsqx2vsq"
windows="$(cd "$2" && pwd)/cli/vsqx2vsq.exe"
shift 2
for program in "$native" "$windows"; do
  [ -f "$program" ] || { echo "$0: no $program; build it first" >&2; exit 2; }
done
if [ $# -eq 0 ]; then
  for grown in convert_document_fuzzer ust_reader_fuzzer musicxml_reader_fuzzer; do
    [ -d "$repo/build/fuzz/fuzz-work/corpus-$grown" ] && set -- "$@" "$repo/build/fuzz/fuzz-work/corpus-$grown"
  done
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-platforms.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The inputs, copied so that each side writes its .vsq beside its own copy.
folders="fixtures bad seeds corpus corpus4 vpr ust musicxml"
for folder in $folders; do mkdir -p "$work/inputs/$folder"; done
copy() {  # copy FOLDER FILES...
  folder="$1"
  shift
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$work/inputs/$folder/"; done
  return 0
}
copy fixtures "$repo"/tests/fixtures/*.vsqx "$repo/examples/demo.vsqx"
copy bad "$repo"/tests/fixtures/bad/*.vsqx
copy seeds "$repo"/fuzz/seeds/*.vsqx "$repo"/fuzz/seeds/*.musicxml
if [ -n "$shared" ]; then
  copy corpus "$shared"/corpus/real/vsqx/*.vsqx
  copy corpus4 "$shared"/corpus/real/vsqx4/*.vsqx
  copy vpr "$shared"/corpus/real/vpr/*.vpr
  copy ust "$shared"/corpus/real/ust/*.ust
  copy musicxml "$shared"/corpus/real/musicxml/*.musicxml
else
  echo "$0: no ../shared beside the repository; comparing without the corpus" >&2
fi

# The fuzz corpus, one folder per choice of settings: fuzz-OPE-VEL-CODEPAGE.
fuzz_entries=0
for corpus in "$@"; do
  [ -d "$corpus" ] || { echo "$0: no fuzz corpus folder $corpus" >&2; exit 2; }
  for entry in "$corpus"/*; do
    [ -f "$entry" ] || continue
    choice="$(od -An -tu1 -N1 "$entry" | tr -d ' ')"
    choice="${choice:-0}"
    group="fuzz-$((choice & 1))-$(((choice >> 1) & 1))-$(((choice >> 2) & 3))"
    mkdir -p "$work/inputs/$group"
    fuzz_entries=$((fuzz_entries + 1))
    tail -c +2 "$entry" >"$work/inputs/$group/$fuzz_entries.vsqx"
  done
done
chmod -R u+w "$work/inputs"

# The reason a side gave for a document, from its log ("vsqx2vsq: PATH: reason").
reason_in() {  # reason_in LOG DOCUMENT
  tr -d '\r' <"$1" | awk -v prefix="vsqx2vsq: $2: " 'index($0, prefix) == 1 { print substr($0, length(prefix) + 1); exit }'
}

failed=0
worded=0
converted=0
refused=0
compared=0
# compare NAME "OPTIONS" FOLDER...: converts the folders' documents on both sides with the options.
compare() {
  name="$1"
  options="$2"
  shift 2
  documents="$(cd "$work/inputs" && for folder in "$@"; do ls "$folder"/*.vsqx "$folder"/*.vpr "$folder"/*.ust "$folder"/*.musicxml 2>/dev/null || true; done)"
  [ -n "$documents" ] || return 0
  for side in native windows; do
    mkdir -p "$work/$side/$name"
    (cd "$work/inputs" && cp -R "$@" "$work/$side/$name/")
  done
  # A few hundred documents per run keep the command line within what Windows takes; a
  # document may fail, as long as both sides agree. Relative paths with forward slashes:
  # Windows takes them as they are.
  # shellcheck disable=SC2086
  (cd "$work/native/$name" && printf '%s\n' $documents |
    LANG=ja_JP.UTF-8 xargs -n 200 "$native" $options >"$work/native-$name.log" 2>&1) || true
  # shellcheck disable=SC2086
  (cd "$work/windows/$name" && printf '%s\n' $documents |
    xargs -n 200 "$here/wine_run.sh" "$windows" $options >"$work/windows-$name.log" 2>&1) || true
  for d in $documents; do
    compared=$((compared + 1))
    out="${d%.*}.vsq"
    a="$work/native/$name/$out"
    b="$work/windows/$name/$out"
    if [ -f "$a" ] && [ -f "$b" ]; then
      converted=$((converted + 1))
      if ! cmp -s "$a" "$b"; then
        echo "DIFFER  $name  $d: $(cmp "$a" "$b" 2>&1 | head -1 | sed 's/^[^ ]* [^ ]* //')"
        failed=$((failed + 1))
      fi
    elif [ -f "$a" ] || [ -f "$b" ]; then
      if [ -f "$a" ]; then
        echo "DIFFER  $name  $d: only native converts; windows: $(reason_in "$work/windows-$name.log" "$d")"
      else
        echo "DIFFER  $name  $d: only windows converts; native: $(reason_in "$work/native-$name.log" "$d")"
      fi
      failed=$((failed + 1))
    else
      refused=$((refused + 1))
      why_native="$(reason_in "$work/native-$name.log" "$d")"
      why_windows="$(reason_in "$work/windows-$name.log" "$d")"
      malformed="not a well-formed XML document"
      case "$why_native" in "$malformed"*) native_malformed=1 ;; *) native_malformed=0 ;; esac
      case "$why_windows" in "$malformed"*) windows_malformed=1 ;; *) windows_malformed=0 ;; esac
      if [ "$native_malformed$windows_malformed" = 11 ]; then
        if [ "$why_native" != "$why_windows" ]; then
          worded=$((worded + 1))
          echo "NOTE    $name  $d: both not well-formed, in other words:"
          echo "          native:  $why_native"
          echo "          windows: $why_windows"
        fi
      elif [ "$why_native" != "$why_windows" ]; then
        echo "DIFFER  $name  $d: both fail, for different reasons:"
        echo "          native:  $why_native"
        echo "          windows: $why_windows"
        failed=$((failed + 1))
      fi
    fi
  done
  return 0
}

# shellcheck disable=SC2086
compare off "--codepage 932" $folders
# shellcheck disable=SC2086
compare ope-vel "--codepage 932 --import-ope --import-vel" $folders
before_fuzz=$compared
for group_folder in "$work"/inputs/fuzz-*; do
  [ -d "$group_folder" ] || continue
  group="$(basename "$group_folder")"
  set -- $(echo "$group" | tr '-' ' ')
  options=""
  [ "$2" = 1 ] && options="$options --import-ope"
  [ "$3" = 1 ] && options="$options --import-vel"
  case "$4" in 1) options="$options --codepage 949" ;; 2) options="$options --codepage 1252" ;;
    3) options="$options --codepage 936" ;; esac
  compare "$group" "$options" "$group"
done

if [ "$compared" -eq 0 ]; then
  echo "$0: no documents to compare" >&2
  exit 2
fi
summary="$compared conversions ($((before_fuzz / 2)) documents with the settings off and on, $fuzz_entries fuzz corpus entries)"
if [ "$failed" -ne 0 ]; then
  echo "$failed of $summary differ between the platforms" >&2
  exit 1
fi
echo "all $summary agree: $converted wrote identical files, $refused failed on both sides with the same verdict" \
  "and the same reason ($worded of them not well-formed in other words)"
