#!/usr/bin/env bash
# Pictures of the main window with an area of each content kind selected, so
# that its property panel shows, in each built-in language, taken under Xvfb.
# Usage: tools/screenshot_panels.sh [output folder] [kinds...]
# Writes panel<kind>-<language>.png for the languages 0 (Simplified Chinese),
# 1 (Traditional Chinese) and 2 (English); kinds default to all nine:
# 1 subtitle, 2 picture, 3 dial, 4 digital clock, 5 animation, 6 timer,
# 7 lunar calendar, 8 table, 9 rich text.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENTRIX_BUILD_DIR:-$here/build}"
out="$(realpath -m "${1:-$build/screenshots}")"
shift || true
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(1 2 3 4 5 6 7 8 9)
[ -x "$build/Zentrix" ] || "$here/tools/setup.sh"
mkdir -p "$out"
# The toolbar button that adds an area of each kind.
button=(0 7 10 12 13 11 14 15 9 8)
for lan in 0 1 2; do
  for kind in "${kinds[@]}"; do
    home="$(mktemp -d)"
    printf '[Comm]\r\nCURLAN=%s\r\n' "$lan" > "$home/LedCfg.ini"
    ZENTRIX_HOME="$home" QT_QPA_PLATFORM=offscreen ZENTRIX_SAMPLE_BUTTONS="${button[$kind]}" \
      ZENTRIX_MAKE_SAMPLE="$home/Project/Sample.LED" "$build/Zentrix" >/dev/null 2>&1 || true
    png="$out/panel$kind-$lan.png"
    ZENTRIX_HOME="$home" xvfb-run -a -s "-screen 0 1280x900x24" \
      env ZENTRIX_SCREENSHOT="$png" ZENTRIX_SCREENSHOT_AREA=1 "$build/Zentrix" "$home/Project/Sample.LED" \
      >/dev/null 2>&1 || echo "no picture of panel $kind in language $lan" >&2
    rm -rf "$home"
    [ -f "$png" ] && echo "$png"
  done
done
