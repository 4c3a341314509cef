#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zentrix.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/setup.sh"
exec "${ZENTRIX_BUILD_DIR:-$here/build}/Zentrix" "$@"
