#!/usr/bin/env bash
# Makes the Debian package from the build in a temporary folder and checks it
# the way Debian would: its control fields and Depends, its files, lintian at
# --fail-on error; then unpacks it into a scratch root and runs the unpacked
# programs on the system's libraries alone.
# Usage: debian_package_test.sh SOURCE_DIR BUILD_DIR VERSION CPACK
# Exit 77 (skipped) when a Debian tool is not installed.
set -euo pipefail

source_dir=$1
build=$2
version=$3
cpack=$4

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "SKIPPED: $1 is not installed (package $2)"
    exit 77
  fi
}
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
need lintian lintian
need "$cpack" cmake

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail=0
problem() {
  echo "FAIL: $*"
  fail=1
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
deb="$work/out/lumy_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  ls "$work/out"
  echo "FAIL: no $(basename "$deb")"
  exit 1
fi

# Control fields. Depends is dpkg-shlibdeps' work, so it names the libraries
# the binaries link, the viewer's Qt and the TIFF reader's libtiff among them.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = lumy ] || problem "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || problem "Version is '$(field Version)', not $version"
[ "$(field Section)" = graphics ] || problem "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || problem "no Maintainer"
depends=$(field Depends)
echo "Depends: $depends"
grep -qi 'libqt6widgets' <<<"$depends" || problem "Depends does not name libQt6Widgets"
grep -qi 'libtiff' <<<"$depends" || problem "Depends does not name libtiff"
# sed, not head: head stops reading early, and under pipefail the writer's
# broken pipe would end the script when the machine is slow.
summary=$(dpkg-deb --field "$deb" Description | sed -n 1p)
grep -qF "<summary>$summary</summary>" "$source_dir/desktop/lumy.metainfo.xml" \
  || problem "the short description '$summary' is not the metainfo's summary"
[ "$(dpkg-deb --field "$deb" Description | wc -l)" -gt 3 ] || problem "no long description"

# The control archive holds no maintainer scripts: Debian's triggers do their work.
mkdir "$work/control"
dpkg-deb --control "$deb" "$work/control"
for script in preinst postinst prerm postrm config; do
  [ ! -e "$work/control/$script" ] || problem "the package has a $script script"
done

# The files.
dpkg-deb --contents "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/contents"
wanted=(/usr/bin/lumy /usr/bin/lumy-convert
        /usr/share/applications/lumy.desktop /usr/share/icons/hicolor/scalable/apps/lumy.svg
        /usr/share/metainfo/lumy.metainfo.xml
        /usr/share/man/man1/lumy.1.gz /usr/share/man/man1/lumy-convert.1.gz
        /usr/share/doc/lumy/copyright /usr/share/doc/lumy/changelog.gz
        /usr/share/lumy/help/source.bmp /usr/share/lumy/help/dither-{0,1,2,3,4,5}.bmp)
for file in "${wanted[@]}"; do
  grep -qxF "$file" "$work/contents" || problem "$file is not in the package"
done

# lintian: no error; its other notes are printed for the record.
lintian_status=0
lintian --fail-on error --display-level '>=info' "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
[ "$lintian_status" -eq 0 ] || problem "lintian failed (status $lintian_status)"

# Unpacked into a scratch root, the programs run on the system's libraries.
root="$work/root"
dpkg-deb -x "$deb" "$root"
printed=$(env -u LD_LIBRARY_PATH "$root/usr/bin/lumy-convert" --version) \
  || problem "the unpacked lumy-convert --version failed"
[ "$printed" = "lumy $version" ] || problem "the unpacked lumy-convert --version printed '$printed'"
printed=$(env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/lumy" --version) \
  || problem "the unpacked lumy --version failed"
[ "$printed" = "lumy $version" ] || problem "the unpacked lumy --version printed '$printed'"
env -u LD_LIBRARY_PATH "$root/usr/bin/lumy-convert" "$root/usr/share/lumy/help/source.bmp" "$work/converted.png" \
  || problem "the unpacked lumy-convert could not convert a picture"
[ "$(head -c 8 "$work/converted.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
  || problem "the unpacked lumy-convert did not write a PNG file"

# The dated records name the version being packaged.
zcat "$root/usr/share/doc/lumy/changelog.gz" | sed -n 1p | grep -qF "lumy ($version)" \
  || problem "the changelog's newest entry is not for $version"
grep -m1 '<release ' "$root/usr/share/metainfo/lumy.metainfo.xml" | grep -qF "version=\"$version\"" \
  || problem "the metainfo's newest release is not $version"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/lumy/copyright" || problem "the copyright file is not in the machine-readable format"

exit $fail
