#!/usr/bin/env bash
# Starts Zentrix under Xvfb with a sample project and saves a picture of the
# main window.  Usage: tools/screenshot.sh [output.png] [language 0|1|2]
# The sample project (one program with a subtitle, a digital clock, a picture
# and a dial) is built by Zentrix itself through its toolbar commands.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENTRIX_BUILD_DIR:-$here/build}"
out="$(realpath -m "${1:-$build/screenshot.png}")"
lan="${2:-0}"
[ -x "$build/Zentrix" ] || "$here/tools/setup.sh"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export ZENTRIX_HOME="$home"
# First run: write LedCfg.ini with the language, build the sample project.
mkdir -p "$home"
printf '[Comm]\r\nCURLAN=%s\r\n' "$lan" > "$home/LedCfg.ini"
QT_QPA_PLATFORM=offscreen ZENTRIX_MAKE_SAMPLE="$home/Project/Sample.LED" "$build/Zentrix" >/dev/null 2>&1
# Second run under a virtual X display: open the sample and grab the window.
xvfb-run -a -s "-screen 0 1280x900x24" \
  env ZENTRIX_SCREENSHOT="$out" "$build/Zentrix" "$home/Project/Sample.LED"
echo "$out"
