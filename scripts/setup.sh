#!/bin/sh
# Installs the Debian packages the build needs, when they are missing.
#   setup.sh          the native build and its tests
#   setup.sh --all    also the Windows cross build, Wine, the fuzzers, the benchmark
#                     and the release packages (dpkg-shlibdeps, lintian, man)
set -e

packages="cmake make g++ pkg-config libpugixml-dev zlib1g-dev rapidjson-dev googletest python3 python3-mido"
if [ "$1" = "--all" ]; then
  packages="$packages g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32:i386 wine64 xvfb xauth locales clang libclang-rt-14-dev libbenchmark-dev dpkg-dev lintian man-db"
fi

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
ensure_locale() {
  # Wine takes its ANSI code page from LANG; non-ASCII paths need the locale itself.
  [ "$1" = "--all" ] || return 0
  locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Run as root: localedef -i ja_JP -c -f UTF-8 -A /usr/share/locale/locale.alias ja_JP.UTF-8" >&2
    return 0
  fi
  localedef -i ja_JP -c -f UTF-8 -A /usr/share/locale/locale.alias ja_JP.UTF-8
}

if [ -z "$missing" ]; then
  ensure_locale "$1"
  exit 0
fi

needs_i386=no
case "$missing" in *:i386*) needs_i386=yes ;; esac

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages:$missing" >&2
  [ "$needs_i386" = yes ] && echo "Run as root: dpkg --add-architecture i386" >&2
  echo "Run as root: apt-get update && apt-get install -y$missing" >&2
  exit 1
fi

if [ "$needs_i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq $missing >/dev/null
ensure_locale "$1"
