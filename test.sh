#!/usr/bin/env bash
# Installs what is missing (the packages to build and run Zentrix and those of
# the tests), builds, and runs every test headless. Arguments are CMake
# options for the build folder (./test.sh -DZENTRIX_BENCH=OFF leaves out the
# benchmarks, as CI does).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ZENTRIX_SETUP_TESTS=1 "$here/tools/setup.sh" "$@"
export QT_QPA_PLATFORM=offscreen
cd "${ZENTRIX_BUILD_DIR:-$here/build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
# The relay client library and its tests once more under AddressSanitizer and
# ThreadSanitizer (a small separate build of just the library and its tests).
ZENTRIX_SANITIZE_DIR="${ZENTRIX_BUILD_DIR:-$here/build}/sanitize" "$here/tools/sanitize_relayclient.sh"
