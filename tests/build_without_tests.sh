#!/usr/bin/env bash
# Configures and builds the programs as a machine without GoogleTest and
# Google Benchmark would, once with CMake's default generator and once with
# the given one (when that is another).
#   tests/build_without_tests.sh SOURCE WORK CMAKE CXX GENERATOR
set -uo pipefail
source=$1 work=$2 cmake=$3 cxx=$4 generator=$5
fail() { echo "FAIL: $*"; exit 1; }
run() {
  local dir=$1; shift
  rm -rf "$dir"
  "$cmake" -S "$source" -B "$dir" "$@" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    --no-warn-unused-cli >"$dir.log" 2>&1 || { cat "$dir.log"; fail "configure $*"; }
  "$cmake" --build "$dir" -j"$(nproc)" >>"$dir.log" 2>&1 || { tail -n 40 "$dir.log"; fail "build $*"; }
  local programs=(dealright/dealright verbomat/verbomat)
  pkg-config --exists sdl2 2>/dev/null && programs+=(psgallery/psgallery)
  for program in "${programs[@]}"; do
    [ -x "$dir/$program" ] || fail "$* built no $program"
  done
  echo "ok: built with ${*:-the default generator}"
}
mkdir -p "$work"
# No -G: whatever CMake picks by itself (Unix Makefiles, unless
# CMAKE_GENERATOR says otherwise).
(unset CMAKE_GENERATOR; run "$work/default") || exit 1
[ "$generator" = "Unix Makefiles" ] || run "$work/own" -G "$generator"
