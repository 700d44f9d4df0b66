#!/bin/sh
# Converts every fixture and every corpus document (VOCALOID3 and VOCALOID4
# documents, VOCALOID5/6 projects) with the native vsqx2vsq and with
# vsqx2vsq.exe under Wine, with the settings
# off and on, and fails listing each document on which the two disagree: one
# converts and the other fails, both convert to different bytes, or both fail
# for different reasons. Where both refuse a document as not well-formed XML
# the parsers' own words may differ; the verdict is what must agree.
# Everything is written to a temporary folder, nothing into the repository.
# Usage: scripts/compare_platforms.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 NATIVE_BUILD_DIR WINDOWS_BUILD_DIR" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(dirname "$here")"
shared="$(cd "$repo/../shared" 2>/dev/null && pwd || true)"
native="$(cd "$1" && pwd)/cli/vsqx2vsq"
windows="$(cd "$2" && pwd)/cli/vsqx2vsq.exe"
for program in "$native" "$windows"; do
  [ -f "$program" ] || { echo "$0: no $program; build it first" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-platforms.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The inputs, copied so that each side writes its .vsq beside its own copy.
folders="fixtures bad corpus corpus4 vpr"
for folder in $folders; do mkdir -p "$work/inputs/$folder"; done
copy() {  # copy FOLDER FILES...
  folder="$1"
  shift
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$work/inputs/$folder/"; done
  return 0
}
copy fixtures "$repo"/tests/fixtures/*.vsqx "$repo/examples/demo.vsqx"
copy bad "$repo"/tests/fixtures/bad/*.vsqx
if [ -n "$shared" ]; then
  copy corpus "$shared"/corpus/real/vsqx/*.vsqx
  copy corpus4 "$shared"/corpus/real/vsqx4/*.vsqx
  copy vpr "$shared"/corpus/real/vpr/*.vpr
  chmod -R u+w "$work/inputs"
else
  echo "$0: no ../shared beside the repository; comparing the fixtures only" >&2
fi
documents="$(cd "$work/inputs" && for folder in $folders; do ls "$folder"/*.vsqx "$folder"/*.vpr 2>/dev/null || true; done)"
[ -n "$documents" ] || { echo "$0: no documents to compare" >&2; exit 2; }

# The reason a side gave for a document, from its log ("vsqx2vsq: PATH: reason").
reason_in() {  # reason_in LOG DOCUMENT
  tr -d '\r' <"$1" | awk -v prefix="vsqx2vsq: $2: " 'index($0, prefix) == 1 { print substr($0, length(prefix) + 1); exit }'
}

failed=0
converted=0
refused=0
for setting in off ope-vel; do
  options="--codepage 932"
  [ "$setting" = ope-vel ] && options="$options --import-ope --import-vel"
  for side in native windows; do
    mkdir -p "$work/$side/$setting"
    (cd "$work/inputs" && cp -R $folders "$work/$side/$setting/")
  done
  # One run per side converts them all; a document may fail, as long as both sides agree.
  # shellcheck disable=SC2086
  (cd "$work/native/$setting" && LANG=ja_JP.UTF-8 "$native" $options $documents >"$work/native-$setting.log" 2>&1) || true
  # Relative paths with forward slashes: Windows takes them as they are.
  # shellcheck disable=SC2086
  (cd "$work/windows/$setting" && "$here/wine_run.sh" "$windows" $options $documents \
    >"$work/windows-$setting.log" 2>&1) || true
  for d in $documents; do
    out="${d%.*}.vsq"
    a="$work/native/$setting/$out"
    b="$work/windows/$setting/$out"
    if [ -f "$a" ] && [ -f "$b" ]; then
      converted=$((converted + 1))
      if ! cmp -s "$a" "$b"; then
        echo "DIFFER  $setting  $d: $(cmp "$a" "$b" 2>&1 | head -1 | sed 's/^[^ ]* [^ ]* //')"
        failed=$((failed + 1))
      fi
    elif [ -f "$a" ] || [ -f "$b" ]; then
      if [ -f "$a" ]; then
        echo "DIFFER  $setting  $d: only native converts; windows: $(reason_in "$work/windows-$setting.log" "$d")"
      else
        echo "DIFFER  $setting  $d: only windows converts; native: $(reason_in "$work/native-$setting.log" "$d")"
      fi
      failed=$((failed + 1))
    else
      refused=$((refused + 1))
      why_native="$(reason_in "$work/native-$setting.log" "$d")"
      why_windows="$(reason_in "$work/windows-$setting.log" "$d")"
      malformed="not a well-formed XML document"
      case "$why_native" in "$malformed"*) native_malformed=1 ;; *) native_malformed=0 ;; esac
      case "$why_windows" in "$malformed"*) windows_malformed=1 ;; *) windows_malformed=0 ;; esac
      if [ "$native_malformed$windows_malformed" = 11 ]; then
        :
      elif [ "$why_native" != "$why_windows" ]; then
        echo "DIFFER  $setting  $d: both fail, for different reasons:"
        echo "          native:  $why_native"
        echo "          windows: $why_windows"
        failed=$((failed + 1))
      fi
    fi
  done
done

count=$(($(printf '%s\n' $documents | wc -l) * 2))
if [ "$failed" -ne 0 ]; then
  echo "$failed of $count conversions differ between the platforms" >&2
  exit 1
fi
echo "all $count conversions ($(printf '%s\n' $documents | wc -l) documents, settings off and on) agree:" \
  "$converted wrote identical files, $refused failed on both sides with the same verdict and reason"
