#!/bin/sh
# Runs a Windows program under Wine in the project's own prefix, Japanese
# locale (ANSI code page 932), with no window manager waits. Used as CMake's
# cross-compiling emulator, so ctest runs the Windows tests through it.
set -e
prefix="${QUORVANE_WINEPREFIX:-${TMPDIR:-/tmp}/quorvane-wineprefix-$(id -u)}"
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win64
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8

# Without an X display the common dialogs cannot open: start a private one.
if [ -z "$DISPLAY" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a "$0" "$@"
fi

# The first run makes the prefix; concurrent test runs wait for it.
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/.quorvane-ready" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$prefix/.quorvane-ready"
  fi
) 9>"$prefix.lock"

exec wine "$@"
