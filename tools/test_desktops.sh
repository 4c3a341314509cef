#!/usr/bin/env bash
# Runs tests once more as other desktops would have them, on the build
# folder ./test.sh built (build/ or $ZENTRIX_BUILD_DIR); .ci/run calls it
# after ./test.sh:
#   zh_CN   under the Simplified Chinese locale zh_CN.UTF-8 (its collation
#           sorts Chinese by pinyin, its fonts are chosen for Chinese);
#   zh_TW   under the Traditional Chinese locale zh_TW.UTF-8 (fontconfig and
#           Qt name faces in Traditional Chinese: 文泉驛正黑). Each locale is
#           made with localedef into the build folder and reached through
#           LOCPATH, so the machine needs none of its own.
#   scale2  at a display scale of 2 (QT_SCALE_FACTOR=2), as on a HiDPI screen.
# Usage: tools/test_desktops.sh [zh_CN] [zh_TW] [scale2]   (default: all three)
# Exits non-zero when a run has a failing test; every run happens regardless.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENTRIX_BUILD_DIR:-$here/build}"
runs=("$@")
[ ${#runs[@]} -eq 0 ] && runs=(zh_CN zh_TW scale2)

# Which test programs: every one whose verdicts a locale or a display scale
# can move. Those that render, lay out or sort text or widgets: the areas and
# clocks and their bitmaps, the compiled images, the canvas, the editors, the
# effects, the project tree, the windows (main, configuration, relay with its
# sortable lists, WiFi, window sizes) and the test guard's windows; and the
# two layers below them that read the locale or draw (app: the texts, the
# error log's dates; platform: the drawing surface, pictures, file names).
# Left out, as they read and send the same bytes in every locale and draw
# nothing: the card links (comm, also the longest program), the relay client
# library, the WLAN helper and the fuzz replays; this keeps the two runs
# short beside the build in a clean clone's CI on two cores.
tests='^test_(app|area|area_clocks|areadata|canvas|compiler|config|editors|effects|platform|project|relay|ui_canvas|ui_config|ui_main|ui_model|ui_windows|watchdog|wifi)$'

# Makes LOCALE.UTF-8 in the build folder once (localedef comes with the C
# library; the locale sources with the locales package).
make_locale() {
  local dir="$build/locale" name="$1"
  if [ ! -f "$dir/$name.UTF-8/LC_COLLATE" ]; then
    mkdir -p "$dir"
    # Exit status 1 means warnings about the locale's own sources; the
    # locale is made all the same (checked below).
    localedef -i "$name" -f UTF-8 "$dir/$name.UTF-8" || [ $? -eq 1 ]
  fi
  [ -f "$dir/$name.UTF-8/LC_COLLATE" ] || { echo "localedef made no $name.UTF-8 in $dir" >&2; exit 2; }
}

cd "$build"
status=0
for run in "${runs[@]}"; do
  case "$run" in
    zh_CN | zh_TW)
      make_locale "$run"
      echo "== the tests that render, lay out or sort, under $run.UTF-8"
      LOCPATH="$build/locale" LANG="$run.UTF-8" LC_ALL="$run.UTF-8" LANGUAGE="$run" \
        ctest -R "$tests" --output-on-failure --parallel "$(nproc)" --timeout 900 || status=1
      ;;
    scale2)
      echo "== the tests that render, lay out or sort, at display scale 2"
      QT_SCALE_FACTOR=2 ctest -R "$tests" --output-on-failure --parallel "$(nproc)" --timeout 900 || status=1
      ;;
    *)
      echo "unknown run: $run (zh_CN, zh_TW or scale2)" >&2
      exit 2
      ;;
  esac
done
exit $status
