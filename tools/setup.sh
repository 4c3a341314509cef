#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds.
# Used by run.sh and test.sh; safe to run again. The packages to build and
# run Zentrix are listed in tools/debian-packages.txt; with
# ZENTRIX_SETUP_TESTS=1 (as test.sh calls it) those of
# tools/debian-packages-test.txt too, and the tests are configured on.
# ZENTRIX_BUILD_TARGETS (a list separated by spaces) builds only those targets
# and what they need; unset, everything is built.
# ZENTRIX_SETUP_PACKAGES_ONLY=1 installs the packages and builds nothing.
# Arguments are CMake options for the build folder
# (tools/setup.sh -DZENTRIX_BENCH=OFF).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

tests="${ZENTRIX_SETUP_TESTS:-0}"
lists=(tools/debian-packages.txt)
[ "$tests" = 1 ] && lists+=(tools/debian-packages-test.txt)

missing=()
while read -r pkg; do
  case "$pkg" in ''|'#'*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < <(cat "${lists[@]}")

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "${ZENTRIX_SETUP_PACKAGES_ONLY:-0}" = 1 ] && exit 0

build="${ZENTRIX_BUILD_DIR:-$here/build}"
options=("$@")
# A build folder that run.sh configured without GoogleTest has the tests off;
# test.sh turns them on (options given after it still decide).
if [ "$tests" = 1 ] && ! grep -qs '^ZENTRIX_TESTS:BOOL=ON$' "$build/CMakeCache.txt"; then
  options=(-DZENTRIX_TESTS=ON "$@")
fi
# Options (-DZENTRIX_BENCH=OFF, ...) configure the build folder again.
if [ ! -f "$build/build.ninja" ] || [ ${#options[@]} -gt 0 ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
fi
targets=()
read -r -a targets <<< "${ZENTRIX_BUILD_TARGETS:-}"
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
else
  cmake --build "$build" --parallel "$(nproc)"
fi
