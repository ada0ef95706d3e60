#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds the three Debian
# packages and checks both: each program's --version, --help and usage
# error, the manual pages, desktop entries, samples and icon; for the
# packages also their versions, dependencies, copyright and changelog, and
# lintian.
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
  echo "ok: $what: $p"
}

check_prefix() {
  local prefix=$1 what=$2
  for p in dealright verbomat psgallery; do check_program "$prefix" "$p" "$what"; done
  grep -q '^Terminal=true' "$prefix/share/applications/dealright.desktop" || fail "$what: dealright.desktop not a terminal program"
  grep -q '^Terminal=true' "$prefix/share/applications/verbomat.desktop" || fail "$what: verbomat.desktop not a terminal program"
  grep -q '^Terminal=false' "$prefix/share/applications/psgallery.desktop" || fail "$what: psgallery.desktop"
  [ -f "$prefix/share/icons/hicolor/128x128/apps/psgallery.png" ] || fail "$what: icon missing"
  # The samples, whole, and nothing of the repository's own files.
  diff -r "$here/samples/texts" "$prefix/share/verbomat/samples" >/dev/null || fail "$what: verbomat samples differ"
  diff -r -x .gitattributes "$here/samples/clipart" "$prefix/share/psgallery/samples" >/dev/null ||
    fail "$what: psgallery samples differ"
  [ ! -e "$prefix/share/psgallery/samples/.gitattributes" ] || fail "$what: .gitattributes installed"
}

"$cmake" --install "$build" --prefix "$tmp/prefix" >/dev/null || fail "cmake --install"
check_prefix "$tmp/prefix" "cmake --install"

command -v dpkg-shlibdeps >/dev/null 2>&1 || { echo "SKIP: the packages need dpkg-dev"; exit 0; }
"$here/scripts/make-packages" "$build" "$tmp/package" >"$tmp/packages.log" 2>&1 ||
  { cat "$tmp/packages.log"; fail "scripts/make-packages"; }
cat "$tmp/packages.log"
command -v lintian >/dev/null 2>&1 || echo "note: lintian missing, packages not linted"

# What each package must depend on, and what it must not drag in.
declare -A needs=([dealright]=libtinfo [verbomat]=libtinfo [psgallery]=libsdl2)
declare -A shuns=([dealright]=libsdl2 [verbomat]=libsdl2 [psgallery]=libncursesw)
for p in dealright verbomat psgallery; do
  debs=("$tmp"/package/"${p}"_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single $p package"
  deb=${debs[0]}
  root="$tmp/root-$p"
  dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x $p"
  [ "$(dpkg-deb --field "$deb" Package)" = "$p" ] || fail "$p: package name"

  version=$("$root/usr/${bindir[$p]}/$p" --version | awk 'NR == 1 { print $2 }')
  package_version=$(dpkg-deb --field "$deb" Version)
  [ "${package_version%-*}" = "$version" ] || fail "$p: package $package_version, program $version"
  changelog_version=$(gzip -dc "$root/usr/share/doc/$p/changelog.Debian.gz" | sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p')
  [ "$changelog_version" = "$package_version" ] || fail "$p: changelog $changelog_version, package $package_version"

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
