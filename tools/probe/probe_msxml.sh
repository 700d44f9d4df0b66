#!/bin/sh
# Shows what the platform DOM (MSXML under Wine) makes of documents: each is
# loaded from memory as the Windows build loads it, and its verdict (and with
# --tree its nodes, attributes in order and text) printed. For finding what the
# native load must match.
# Usage: tools/probe/probe_msxml.sh [--tree] DOCUMENT...
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -gt 0 ] || { echo "usage: $0 [--tree] DOCUMENT..." >&2; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-probe.XXXXXX")"
trap 'rm -rf "$work"' EXIT
i686-w64-mingw32-g++-posix -std=c++17 -O1 -static -o "$work/msxml_probe.exe" "$here/msxml_probe.cpp" \
  -lole32 -loleaut32 -luuid
"$here/../../scripts/wine_run.sh" "$work/msxml_probe.exe" "$@" 2>/dev/null | tr -d '\r'
