#!/bin/sh
# Compares the two text encoders character by character: the native one (iconv)
# and the Windows one (WideCharToMultiByte, run under Wine). Prints the count of
# characters they write differently and the differing lines; exit 1 when any differ.
# With --overrides it prints instead, for each character of the basic plane the two
# write differently, the table entry that makes the native encoder write what Windows
# writes (the body of text/cpNNN_windows_overrides.inc, to merge by hand).
# Usage: tools/probe/compare_code_pages.sh [--overrides] [CODE_PAGE]   (default 932)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
scripts="$repo/scripts"
overrides=0
if [ "${1:-}" = --overrides ]; then
  overrides=1
  shift
fi
code_page="${1:-932}"
work="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-codepages.XXXXXX")"
trap 'rm -rf "$work"' EXIT

g++ -std=c++17 -O1 -I"$repo" -o "$work/native" \
  "$here/code_page_table.cpp" "$repo/text/text_encoding_iconv.cpp"
i686-w64-mingw32-g++-posix -std=c++17 -O1 -static -I"$repo" -D__USE_MINGW_ANSI_STDIO=1 -o "$work/windows.exe" \
  "$here/code_page_table.cpp" "$repo/text/text_encoding_win32.cpp"

"$work/native" "$code_page" >"$work/native.txt"
"$scripts/wine_run.sh" "$work/windows.exe" "$code_page" 2>/dev/null | tr -d '\r' >"$work/windows.txt"

if [ "$(wc -l <"$work/native.txt")" != "$(wc -l <"$work/windows.txt")" ]; then
  echo "the tables differ in length: $(wc -l <"$work/native.txt") native, $(wc -l <"$work/windows.txt") windows" >&2
  exit 2
fi
if [ "$overrides" = 1 ]; then
  paste -d '|' "$work/native.txt" "$work/windows.txt" |
    awk -F'|' '$1 != $2 && $2 ~ /^U\+[0-9A-F][0-9A-F][0-9A-F][0-9A-F] / {
      n = split($2, w, " "); bytes = ""
      for (k = 2; k <= n; k++) bytes = bytes "\\x" tolower(w[k])
      print "    {0x" substr(w[1], 3) ", \"" bytes "\"},"
    }'
  exit 0
fi
paste -d '|' "$work/native.txt" "$work/windows.txt" |
  awk -F'|' '$1 != $2 { split($1, n, " "); w = $2; sub(/^[^ ]+/, "", w); print n[1] ":" substr($1, length(n[1]) + 1) "  windows:" w; count++ }
             END { print count + 0 " characters differ in code page '"$code_page"' (native bytes, then windows bytes)" > "/dev/stderr"; exit count > 0 }'
