#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks it and takes it back
# out with the uninstall target; then builds the Debian packages
# (scripts/build-package, tests skipped: this run is the tests) and checks
# them: each program's --version, --help and usage error, the manual
# pages, desktop files, samples and icons; for the packages also their
# version, dependencies, copyright, changelog and -dbgsym, and lintian.
#   tests/install_test.sh BUILD [CMAKE]
set -uo pipefail
build=$1
cmake=${2:-cmake}
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

declare -A bindir=([dealright]=games [verbomat]=bin [psgallery]=bin)
declare -A manual=([dealright]=man6/dealright.6 [verbomat]=man1/verbomat.1 [psgallery]=man1/psgallery.1)

# check_program PREFIX PROGRAM WHAT: the program and its files under PREFIX.
check_program() {
  local prefix=$1 p=$2 what=$3
  local exe="$prefix/${bindir[$p]}/$p"
  [ -x "$exe" ] || fail "$what: $exe missing"
  out=$("$exe" --version) || fail "$what: $p --version failed"
  [[ "$out" == "$p "* ]] || fail "$what: $p --version said '$out'"
  "$exe" --help >"$tmp/help" || fail "$what: $p --help failed"
  wide=$(awk 'length($0) > 80' "$tmp/help")
  [ -z "$wide" ] || fail "$what: $p --help is wider than 80 columns: $wide"
  "$exe" --bogus >/dev/null 2>"$tmp/err"; rc=$?
  [ "$rc" -eq 2 ] || fail "$what: $p --bogus gave $rc"
  grep -q -- "'--bogus'" "$tmp/err" || fail "$what: $p usage error does not name the argument"
  tail -n 1 "$tmp/err" | grep -q -- "$p --help" || fail "$what: $p usage error does not point to --help"

  local page="$prefix/share/man/${manual[$p]}.gz"
  [ -f "$page" ] || fail "$what: $page missing"
  gzip -dc "$page" | grep -q '^\.TH' || fail "$what: $page is not a manual page"
  if command -v man >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$what: ${manual[$p]} has formatting warnings: $warnings"
  fi

  local desktop="$prefix/share/applications/$p.desktop"
  [ -f "$desktop" ] || fail "$what: $p.desktop missing"
  grep -q "^Exec=$p\( \|$\)" "$desktop" || fail "$what: $p.desktop does not start $p"
  grep -q "^Icon=$p$" "$desktop" || fail "$what: $p.desktop does not show $p's icon"
  for icon in scalable/apps/$p.svg {16x16,32x32,48x48,64x64,128x128,256x256}/apps/$p.png; do
    [ -f "$prefix/share/icons/hicolor/$icon" ] || fail "$what: icon $icon missing"
  done
  local metainfo="$prefix/share/metainfo/invalid.pc_programs.$p.metainfo.xml"
  [ -f "$metainfo" ] || fail "$what: $p's metainfo missing"
  # The release the metainfo names is the program's own version.
  local release
  release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
  [ "$out" = "$p $release" ] || [[ "$out" == "$p $release"$'\n'* ]] ||
    fail "$what: $p --version says '${out%%$'\n'*}', its metainfo's release is $release"
  echo "ok: $what: $p"
}

check_prefix() {
  local prefix=$1 what=$2
  for p in dealright verbomat psgallery; do check_program "$prefix" "$p" "$what"; done
  grep -q '^Terminal=true' "$prefix/share/applications/dealright.desktop" || fail "$what: dealright.desktop not a terminal program"
  grep -q '^Terminal=true' "$prefix/share/applications/verbomat.desktop" || fail "$what: verbomat.desktop not a terminal program"
  grep -q '^Terminal=false' "$prefix/share/applications/psgallery.desktop" || fail "$what: psgallery.desktop"
  [ -f "$prefix/share/mime/packages/psgallery.xml" ] || fail "$what: psgallery's MIME types missing"
  [ -f "$prefix/share/thumbnailers/psgallery.thumbnailer" ] || fail "$what: psgallery's thumbnailer missing"
  # The samples, whole, and nothing of the repository's own files.
  diff -r "$here/samples/texts" "$prefix/share/verbomat/samples" >/dev/null || fail "$what: verbomat samples differ"
  diff -r -x .gitattributes "$here/samples/clipart" "$prefix/share/psgallery/samples" >/dev/null ||
    fail "$what: psgallery samples differ"
  [ ! -e "$prefix/share/psgallery/samples/.gitattributes" ] || fail "$what: .gitattributes installed"
}

"$cmake" --install "$build" --prefix "$tmp/prefix" >/dev/null || fail "cmake --install"
check_prefix "$tmp/prefix" "cmake --install"

# The uninstall target takes back every file, and the programs' folders.
"$cmake" --build "$build" --target uninstall >"$tmp/uninstall.log" 2>&1 ||
  { cat "$tmp/uninstall.log"; fail "uninstall"; }
left=$(find "$tmp/prefix" -type f -o -type l)
[ -z "$left" ] || fail "uninstall left: $left"
for folder in share/verbomat share/psgallery; do
  [ ! -e "$tmp/prefix/$folder" ] || fail "uninstall left $folder"
done
echo "ok: uninstall"

command -v dpkg-buildpackage >/dev/null 2>&1 && command -v dh >/dev/null 2>&1 ||
  { echo "SKIP: the packages need dpkg-dev and debhelper (scripts/install-deps package)"; exit 0; }
DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" "$here/scripts/build-package" "$tmp/package" \
  >"$tmp/packages.log" 2>&1 || { cat "$tmp/packages.log"; fail "scripts/build-package"; }
cat "$tmp/packages.log"
command -v lintian >/dev/null 2>&1 || echo "note: lintian missing, packages not linted"

version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
[ -f "$tmp/package/pc-programs_$version.dsc" ] || fail "no source package pc-programs $version"
# The licence in debian/copyright is LICENSE's, word for word.
licence=$(awk '/^License: Expat$/ { body = ""; on = 1; next }
               on && /^ / { sub(/^ /, ""); if ($0 == ".") $0 = ""; body = body $0 "\n"; next }
               { on = 0 } END { printf "%s", body }' "$here/debian/copyright")
[ "$licence" = "$(sed '1,/^Copyright/d' "$here/LICENSE" | sed '/./,$!d')" ] ||
  fail "debian/copyright's Expat text is not LICENSE's"

# What each package must depend on, and what it must not drag in.
declare -A needs=([dealright]=libtinfo [verbomat]=libtinfo [psgallery]=libsdl2)
declare -A shuns=([dealright]=libsdl2 [verbomat]=libsdl2 [psgallery]=libncursesw)
for p in dealright verbomat psgallery; do
  deb="$tmp/package/${p}_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).deb"
  [ -f "$deb" ] || fail "no $p package of version $version"
  [ -f "${deb/${p}_/${p}-dbgsym_}" ] || fail "no $p-dbgsym package"
  root="$tmp/root-$p"
  dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x $p"
  [ "$(dpkg-deb --field "$deb" Package)" = "$p" ] || fail "$p: package name"
  changelog_version=$(gzip -dc "$root/usr/share/doc/$p/changelog.gz" | sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p')
  [ "$changelog_version" = "$version" ] || fail "$p: changelog $changelog_version, package $version"

  depends=$(dpkg-deb --field "$deb" Depends)
  [[ "$depends" == *"${needs[$p]}"* ]] || fail "$p depends on '$depends', not ${needs[$p]}"
  [[ "$depends" != *"${shuns[$p]}"* ]] || fail "$p depends on ${shuns[$p]}: '$depends'"

  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/usr/share/doc/$p/copyright" || fail "$p: copyright not machine-readable"
  owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
  [ -z "$owners" ] || fail "$p: files not owned by root: $owners"
  check_program "$root/usr" "$p" "the $p package"
done
[ "$(dpkg-deb --field "$tmp"/package/dealright_*.deb Section)" = games ] || fail "dealright not in games"
for origin in DejaVu ImageMagick console-setup; do
  grep -q "$origin" "$tmp/root-psgallery/usr/share/doc/psgallery/copyright" || fail "psgallery copyright does not name $origin"
done
echo "ok: the packages"
