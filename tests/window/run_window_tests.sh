#!/bin/sh
# End-to-end tests of the real program:
#   run_window_tests.sh QUANTILO_EXE DRIVER_DIR ARTEFACT_DIR
# Each pass runs on a fresh display and prefix: at 96 dots per inch every
# window and shell test and a real end of session with the window shown; at
# 120 the layout, the longest texts, a copy named UNITCALC.EXE and the end
# of a session with the window hidden; at 144 the layout and the longest
# texts. Each pass leaves screenshots of the desktop, with the longest texts.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/wine-env.sh"
. "$here/../../tools/wine-desktop.sh"
program=$1
drivers=$2
artefacts=$3
mkdir -p "$artefacts"
trap desktop_stop EXIT INT TERM
status=0

driver() {
  name=$1
  shift
  "$wine_program" "$drivers/$name.exe" "$@" </dev/null
}

# A real end of session: the program ends by itself with exit code 0, and
# its trace shows it removed its own icon (the notification area would drop
# the icon of a vanished window anyway, so its absence proves nothing).
end_session() {
  what=$1
  pid=$2
  log=$3
  "$wine_program" wineboot --end-session </dev/null >/dev/null 2>&1
  wait "$pid"
  code=$?
  if [ "$code" -ne 0 ]; then
    echo "FAILED: end of session with the window $what: exit code $code"
    status=1
  elif ! grep -q 'Call shell32.Shell_NotifyIconA(0*2,' "$log"; then
    echo "FAILED: end of session with the window $what: the program did not remove its icon"
    status=1
  else
    echo "PASSED: end of session with the window $what: exit code 0, icon removed"
  fi
}

screenshot() {
  import -window root "$artefacts/$1" && echo "screenshot: $artefacts/$1"
}

# 1. At 96 dots per inch. The shell tests start copies of their own, so they
# run before the copy the window tests drive: a second copy would hand over
# to it.
desktop_start 96
relay_log="$WINEPREFIX/shell-relay.log"
QUANTILO_EXE="$(windows_path "$program")" QUANTILO_RELAY_LOG="$(windows_path "$relay_log")" \
  driver shell_tests 2>"$relay_log" || status=1
QUANTILO_SHOTS="$(windows_path "$artefacts")" driver shell_in_process_tests || status=1
for shot in "$artefacts"/quantilo-moved-to-*dpi.bmp; do
  [ -f "$shot" ] && convert "$shot" "${shot%.bmp}.png" && rm "$shot" &&
    echo "screenshot: ${shot%.bmp}.png"
done
# A fresh desktop for the copy the window tests drive: a copy of the shell
# tests still on its way out would otherwise take that start over.
desktop_stop
desktop_start 96
session_log="$WINEPREFIX/session-shown.log"
desktop_run_traced "$session_log" "$program"
session_pid=$LAST_PID
driver window_tests --gtest_filter='Window.*' || status=1
rect_file="$WINEPREFIX/window-rect"
QUANTILO_WINDOW_RECT="$(windows_path "$rect_file")"
export QUANTILO_WINDOW_RECT
driver window_tests --gtest_filter='Showcase.ConversionWithAnErrorMark' || status=1
if [ -s "$rect_file" ]; then
  import -window root -crop "$(tr -d '\r\n' <"$rect_file")" +repage "$artefacts/quantilo-window.png" &&
    echo "screenshot: $artefacts/quantilo-window.png"
  screenshot quantilo-desktop-96dpi.png
fi
driver window_tests --gtest_filter='Showcase.LongestTexts' || status=1
screenshot quantilo-longest-96dpi.png
end_session shown "$session_pid" "$session_log"
desktop_stop

# 2. At 120, as UNITCALC.EXE, whose title the task-bar button shows: the
# end of a session while the window is hidden.
desktop_start 120
session_log="$WINEPREFIX/session-hidden.log"
cp "$program" "$WINEPREFIX/drive_c/UNITCALC.EXE"
desktop_run_traced "$session_log" "$WINEPREFIX/drive_c/UNITCALC.EXE"
session_pid=$LAST_PID
driver window_tests --gtest_filter='Window.LayoutMatchesTheDesignAtTheScreensResolution' || status=1
driver window_tests --gtest_filter='Showcase.Shown' || status=1
screenshot quantilo-desktop-120dpi.png
driver window_tests --gtest_filter='Window.TheLongestTextsTheProgramWritesAreSeenWhole:Showcase.LongestTexts' || status=1
screenshot quantilo-longest-120dpi.png
driver window_tests --gtest_filter='Showcase.Hidden' || status=1
end_session hidden "$session_pid" "$session_log"
desktop_stop

# 3. The layout and the longest texts at 144.
desktop_start 144
desktop_run "$program"
driver window_tests --gtest_filter='Window.LayoutMatchesTheDesignAtTheScreensResolution' || status=1
driver window_tests --gtest_filter='Showcase.Shown' || status=1
screenshot quantilo-desktop-144dpi.png
driver window_tests --gtest_filter='Window.TheLongestTextsTheProgramWritesAreSeenWhole:Showcase.LongestTexts' || status=1
screenshot quantilo-longest-144dpi.png
desktop_stop

exit $status
