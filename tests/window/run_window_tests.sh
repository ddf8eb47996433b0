#!/bin/sh
# End-to-end tests of the real program: run_window_tests.sh QUANTILO_EXE DRIVER_EXE ARTEFACT_DIR
# Runs the driver against the program at 96 dots per inch (every test, then a
# screenshot) and at 144 (the layout), each time on a fresh display and prefix.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/wine-desktop.sh"
program=$1
driver=$2
artefacts=$3
mkdir -p "$artefacts"
trap desktop_stop EXIT INT TERM
status=0

run_driver() {
  /usr/lib/wine/wine64 "$driver" "$@" </dev/null
}

# 1. Everything, at 96 dots per inch, then the picture.
desktop_start 96
desktop_run "$program"
run_driver --gtest_filter='Window.*' || status=1
rect_file="$WINEPREFIX/window-rect"
QUANTILO_WINDOW_RECT="$(/usr/lib/wine/wine64 winepath -w "$rect_file" 2>/dev/null)"
export QUANTILO_WINDOW_RECT WINEDEBUG
run_driver --gtest_filter='Showcase.*' || status=1
if [ -s "$rect_file" ]; then
  import -window root -crop "$(tr -d '\r\n' <"$rect_file")" +repage "$artefacts/quantilo-window.png" &&
    echo "screenshot: $artefacts/quantilo-window.png"
  import -window root "$artefacts/quantilo-desktop.png"
fi
desktop_stop

# 2. The layout at 144 dots per inch.
desktop_start 144
desktop_run "$program"
run_driver --gtest_filter='Window.LayoutMatchesTheDesignAtTheScreensResolution' || status=1
desktop_stop

exit $status
