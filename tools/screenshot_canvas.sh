#!/usr/bin/env bash
# A picture of the main window with the first area of the sample project
# selected on the canvas, showing its eight handles.
# Usage: tools/screenshot_canvas.sh [output.png] [language 0|1|2]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENTRIX_BUILD_DIR:-$here/build}"
ZENTRIX_SCREENSHOT_AREA=1 exec "$here/tools/screenshot.sh" "${1:-$build/canvas.png}" "${2:-0}"
