#!/bin/sh
# Builds the release packages into dist/:
#   Quorvane-<version>-win32.zip   the plug-in, vsqx2vsq.exe, the ini, the guides, the licences
#   vsqx2vsq_<version>_<arch>.deb  vsqx2vsq, its manual page, copyright and changelog
# Both are reproducible: the same sources give the same bytes (time stamps
# come from SOURCE_DATE_EPOCH, by default the time of the last commit).
#   package.sh [--zip | --deb] [--dist FOLDER]
set -e
cd "$(dirname "$0")/.."
root="$(pwd)"
make_zip=yes
make_deb=yes
dist="$root/dist"
while [ $# -gt 0 ]; do
  case "$1" in
    --zip) make_deb=no ;;
    --deb) make_zip=no ;;
    --dist)
      [ $# -ge 2 ] || { echo "package.sh: --dist needs a folder" >&2; exit 2; }
      dist="$2"
      shift
      ;;
    -h | --help)
      sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *) echo "package.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
  shift
done
scripts/setup.sh --all
mkdir -p "$dist"
dist="$(cd "$dist" && pwd)"
umask 022

if [ -z "$SOURCE_DATE_EPOCH" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null || echo 1767225600)"
fi
export SOURCE_DATE_EPOCH

stage="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-package.XXXXXX")"
trap 'rm -rf "$stage"' EXIT

# The one version, as CMake's project() sets it.
version_of() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

if [ "$make_zip" = yes ]; then
  # The zip holds the Windows build's own binaries, those its tests run.
  [ -f build/windows/CMakeCache.txt ] || cmake --preset windows >/dev/null
  cmake --build --preset windows -j2 --target quorvane_plugin vsqx2vsq quorvane_windows_texts
  version="$(version_of build/windows)"
  cmake --install build/windows --prefix "$stage/win" >/dev/null
  zip_name="Quorvane-$version-win32.zip"
  python3 packaging/make_zip.py "$stage/win" "$dist/$zip_name" "$SOURCE_DATE_EPOCH"
  echo "package.sh: $dist/$zip_name"
fi

if [ "$make_deb" = yes ]; then
  # Debian's own flags (hardening, reproducible paths) in a build of its own.
  export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
  cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  cmake --build build/package -j2
  version="$(version_of build/package)"
  arch="$(dpkg --print-architecture)"
  # Laid out as dpkg-shlibdeps expects a package being built: debian/control
  # names the package, debian/<package> holds its files.
  mkdir -p "$stage/source/debian"
  printf 'Source: vsqx2vsq\n\nPackage: vsqx2vsq\nArchitecture: any\n' >"$stage/source/debian/control"
  package="$stage/source/debian/vsqx2vsq"
  DESTDIR="$package" cmake --install build/package --prefix /usr --strip >/dev/null
  # As Debian's own packages are stripped: no compiler notes either.
  objcopy --remove-section=.comment --remove-section=.note "$package/usr/bin/vsqx2vsq"
  mkdir -p "$package/DEBIAN"
  depends="$(cd "$stage/source" && dpkg-shlibdeps -O debian/vsqx2vsq/usr/bin/vsqx2vsq | sed -n 's/^shlibs:Depends=//p')"
  [ -n "$depends" ] || { echo "package.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

  (cd "$package" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$package/DEBIAN/md5sums"
  installed_size="$(du -sk --apparent-size "$package/usr" | cut -f1)"
  maintainer="${QUORVANE_MAINTAINER:-The Quorvane authors <quorvane@example.org>}"
  maintainer="$(printf '%s' "$maintainer" | sed 's/[&|\\]/\\&/g')"  # literal for sed
  sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@MAINTAINER@|$maintainer|" \
    -e "s|@INSTALLED_SIZE@|$installed_size|" -e "s|@DEPENDS@|$depends|" \
    packaging/linux/control.in >"$package/DEBIAN/control"
  chmod 0644 "$package/DEBIAN/control" "$package/DEBIAN/md5sums"

  # One time for every file, wherever and whenever it was built or checked out.
  find "$package" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  deb_name="vsqx2vsq_${version}_${arch}.deb"
  dpkg-deb --root-owner-group -Zxz --build "$package" "$stage/$deb_name" >/dev/null

  # Errors keep the package out of dist/; warnings are shown (none are left today).
  lintian --tag-display-limit 0 "$stage/$deb_name" 2>&1 | grep -v 'root privileges' | tee "$stage/lintian.txt"
  if grep -q '^E:' "$stage/lintian.txt"; then
    echo "package.sh: lintian reports errors" >&2
    exit 1
  fi
  mv "$stage/$deb_name" "$dist/$deb_name"
  echo "package.sh: $dist/$deb_name"
fi
