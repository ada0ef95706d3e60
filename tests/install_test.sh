#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds the Debian package,
# then runs every installed program's --version and --help, checks the usage
# error, the manual pages and the desktop entries.
set -uo pipefail
build=$1
cmake=${2:-cmake}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

check_prefix() {
  local prefix=$1 what=$2
  for p in dealright verbomat psgallery; do
    local exe="$prefix/bin/$p"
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
  done
  for page in man1/verbomat.1 man1/psgallery.1 man6/dealright.6; do
    local f="$prefix/share/man/$page"
    [ -f "$f" ] || fail "$what: $f missing"
    if command -v man >/dev/null 2>&1; then
      MANWIDTH=80 man -l "$f" 2>&1 >/dev/null | grep -q . && fail "$what: $page has formatting warnings"
    fi
  done
  for d in dealright verbomat psgallery; do
    [ -f "$prefix/share/applications/$d.desktop" ] || fail "$what: $d.desktop missing"
  done
  grep -q '^Terminal=true' "$prefix/share/applications/dealright.desktop" || fail "dealright.desktop not a terminal program"
  grep -q '^Terminal=false' "$prefix/share/applications/psgallery.desktop" || fail "psgallery.desktop"
  [ -f "$prefix/share/icons/hicolor/128x128/apps/psgallery.png" ] || fail "$what: icon missing"
  echo "ok: $what"
}

"$cmake" --install "$build" --prefix "$tmp/prefix" >/dev/null || fail "cmake --install"
check_prefix "$tmp/prefix" "cmake --install"

if command -v cpack >/dev/null 2>&1 && command -v dpkg-deb >/dev/null 2>&1; then
  (cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -B "$tmp/package" >"$tmp/cpack.log" 2>&1) \
    || { cat "$tmp/cpack.log"; fail "cpack"; }
  deb=$(ls "$tmp"/package/*.deb 2>/dev/null | head -1)
  [ -n "$deb" ] || fail "no .deb built"
  dpkg-deb --field "$deb" Depends | grep -q 'libsdl2' || fail "package does not declare SDL2"
  dpkg-deb --field "$deb" Depends | grep -q 'ncurses' || fail "package does not declare ncurses"
  dpkg-deb -x "$deb" "$tmp/root" || fail "dpkg-deb -x"
  check_prefix "$tmp/root/usr" "the Debian package"
fi
