#!/usr/bin/env bash
# Pictures of the configuration windows (screen parameters, brightness, timed
# power, serial diagnosis, GPRS module set-up) and of the two relay send
# windows in each built-in language, taken under Xvfb.
# Usage: tools/screenshot_config.sh [output folder]
# Writes <window>-<language>.png for the languages 0 (Simplified Chinese),
# 1 (Traditional Chinese) and 2 (English).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENTRIX_BUILD_DIR:-$here/build}"
out="$(realpath -m "${1:-$build/screenshots}")"
[ -x "$build/Zentrix" ] || "$here/tools/setup.sh"
mkdir -p "$out"
for lan in 0 1 2; do
  for win in params brightness power diagnosis gprsmodule legacyrelay relay; do
    home="$(mktemp -d)"
    printf '[Comm]\r\nCURLAN=%s\r\n' "$lan" > "$home/LedCfg.ini"
    ZENTRIX_HOME="$home" xvfb-run -a -s "-screen 0 1280x900x24" \
      env ZENTRIX_SCREENSHOT="$out/$win-$lan.png" ZENTRIX_SCREENSHOT_WINDOW="$win" "$build/Zentrix" \
      >/dev/null 2>&1 || echo "no picture of $win in language $lan" >&2
    rm -rf "$home"
    [ -f "$out/$win-$lan.png" ] && echo "$out/$win-$lan.png"
  done
done
