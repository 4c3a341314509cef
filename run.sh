#!/usr/bin/env bash
# Installs what is missing to build and run Zentrix (tools/debian-packages.txt),
# builds the program and its libraries, and starts it. (./test.sh installs
# the test tools and builds the rest: tests, benchmarks, fuzz harnesses.)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# Zentrix is a desktop program: without a display there is nothing to show
# it on, so say so before building anything (the packages, xvfb among them,
# are installed all the same).
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  ZENTRIX_SETUP_PACKAGES_ONLY=1 "$here/tools/setup.sh"
  cat >&2 <<'MSG'
Zentrix needs a display, and this session has none (DISPLAY and WAYLAND_DISPLAY are not set).
  - In a desktop session, start ./run.sh from a terminal of that session.
  - Over ssh, log in with X forwarding (ssh -X) so that DISPLAY is set.
  - On a machine without a screen, run it on a virtual display:
        xvfb-run -a ./run.sh
  - Or set DISPLAY to a running X server (DISPLAY=:0 ./run.sh).
Nothing was built.
MSG
  exit 2
fi
ZENTRIX_BUILD_TARGETS="Zentrix QVK zxwlan" "$here/tools/setup.sh"
exec "${ZENTRIX_BUILD_DIR:-$here/build}/Zentrix" "$@"
