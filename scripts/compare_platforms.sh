#!/bin/sh
# Converts every fixture and every corpus document with the native vsqx2vsq and
# with vsqx2vsq.exe under Wine, with the settings off and on, and fails listing
# each document whose two outputs differ. Everything is written to a temporary
# folder, nothing into the repository.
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
mkdir -p "$work/inputs/fixtures" "$work/inputs/corpus"
for f in "$repo"/tests/fixtures/*.vsqx; do [ -f "$f" ] && cp "$f" "$work/inputs/fixtures/"; done
cp "$repo/examples/demo.vsqx" "$work/inputs/fixtures/"
if [ -n "$shared" ]; then
  for f in "$shared"/corpus/real/vsqx/*.vsqx; do [ -f "$f" ] && cp "$f" "$work/inputs/corpus/"; done
  chmod -R u+w "$work/inputs"
else
  echo "$0: no ../shared beside the repository; comparing the fixtures only" >&2
fi
documents="$(cd "$work/inputs" && ls fixtures/*.vsqx corpus/*.vsqx 2>/dev/null || true)"
[ -n "$documents" ] || { echo "$0: no documents to compare" >&2; exit 2; }

failed=0
converted=0
for setting in off ope-vel; do
  options="--codepage 932"
  [ "$setting" = ope-vel ] && options="$options --import-ope --import-vel"
  for side in native windows; do
    mkdir -p "$work/$side/$setting"
    cp -R "$work/inputs/fixtures" "$work/inputs/corpus" "$work/$side/$setting/"
  done
  # One run per side converts them all; a document may fail, as long as both sides agree.
  # shellcheck disable=SC2086
  (cd "$work/native/$setting" && LANG=ja_JP.UTF-8 "$native" $options $documents >"$work/native-$setting.log" 2>&1) || true
  # Relative paths with forward slashes: Windows takes them as they are.
  # shellcheck disable=SC2086
  (cd "$work/windows/$setting" && "$here/wine_run.sh" "$windows" $options $documents \
    >"$work/windows-$setting.log" 2>&1) || true
  for d in $documents; do
    out="${d%.vsqx}.vsq"
    a="$work/native/$setting/$out"
    b="$work/windows/$setting/$out"
    if [ -f "$a" ] && [ -f "$b" ]; then
      converted=$((converted + 1))
      if ! cmp -s "$a" "$b"; then
        echo "DIFFER  $setting  $d: $(cmp "$a" "$b" 2>&1 | head -1 | sed 's/^[^ ]* [^ ]* //')"
        failed=$((failed + 1))
      fi
    elif [ -f "$a" ] || [ -f "$b" ]; then
      echo "DIFFER  $setting  $d: only $( [ -f "$a" ] && echo native || echo windows ) wrote an output"
      failed=$((failed + 1))
    fi
  done
done

count=$(($(printf '%s\n' $documents | wc -l) * 2))
if [ "$failed" -ne 0 ]; then
  echo "$failed of $count conversions differ between the platforms" >&2
  exit 1
fi
echo "all $count conversions ($(printf '%s\n' $documents | wc -l) documents, settings off and on) agree;" \
  "$converted wrote identical files, the rest failed on both sides"
