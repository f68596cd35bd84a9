#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks one side of the tree.
# Usage: install_tree_test.sh BUILD_DIR WITH_VIEWER files|desktop|man|metainfo
# Exit 77 (skipped) when the check's validator is not installed.
set -euo pipefail

build=$1
with_viewer=$2
check=$3

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "SKIPPED: $1 is not installed (package $2)"
    exit 77
  fi
}
case $check in
  desktop) need desktop-file-validate desktop-file-utils ;;
  man) need man man-db; need groff groff-base ;;
  metainfo) need appstreamcli appstream ;;
esac

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
problem() {
  echo "FAIL: $*"
  fail=1
}

case $check in
  files)
    wanted=(bin/lumy-convert share/applications/lumy.desktop share/icons/hicolor/scalable/apps/lumy.svg
            share/man/man1/lumy.1.gz share/man/man1/lumy-convert.1.gz share/metainfo/lumy.metainfo.xml
            share/lumy/help/source.bmp share/lumy/help/dither-{0,1,2,3,4,5}.bmp
            share/doc/lumy/copyright share/doc/lumy/changelog.gz)
    [ "$with_viewer" = ON ] && wanted+=(bin/lumy)
    for file in "${wanted[@]}"; do
      [ -s "$prefix/$file" ] || problem "$file is missing"
    done
    for program in bin/lumy bin/lumy-convert; do
      [ -e "$prefix/$program" ] && { [ -x "$prefix/$program" ] || problem "$program is not executable"; }
    done
    # The installed converter runs on its own.
    "$prefix/bin/lumy-convert" --help >/dev/null || problem "bin/lumy-convert --help failed"
    # The icon is an SVG document.
    grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/lumy.svg" || problem "lumy.svg is no SVG"
    ;;
  desktop)
    entry="$prefix/share/applications/lumy.desktop"
    output=$(desktop-file-validate "$entry" 2>&1) || problem "desktop-file-validate: $output"
    [ -z "$output" ] || problem "desktop-file-validate says: $output"
    grep -qx 'Exec=lumy %f' "$entry" || problem "Exec is not 'lumy %f'"
    grep -qx 'Icon=lumy' "$entry" || problem "Icon is not 'lumy'"
    # The list comes from the format table; its order carries no meaning.
    want='image/avif image/bmp image/gif image/heic image/heif image/jpeg image/jxl image/png image/tiff image/webp image/x-pcx image/x-targa image/x-tga'
    have=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
    [ "$have" = "$want" ] || problem "MimeType holds '$have', not '$want'"
    ;;
  man)
    for page in lumy lumy-convert; do
      file="$prefix/share/man/man1/$page.1.gz"
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null) \
        || problem "man could not format $page.1.gz"
      [ -z "$warnings" ] || problem "$page.1.gz: $warnings"
      LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null | grep "^NAME" >/dev/null || problem "$page.1.gz has no NAME section"
      # The version went in when the page was configured.
      zgrep -q '@PROJECT_VERSION@' "$file" && problem "$page.1.gz still holds @PROJECT_VERSION@"
    done
    ;;
  metainfo)
    output=$(appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/lumy.metainfo.xml" 2>&1) \
      || problem "appstreamcli: $output"
    grep -q '<launchable type="desktop-id">lumy.desktop</launchable>' "$prefix/share/metainfo/lumy.metainfo.xml" \
      || problem "the metainfo does not launch lumy.desktop"
    ;;
  *)
    echo "unknown check $check"
    exit 2
    ;;
esac
exit $fail
