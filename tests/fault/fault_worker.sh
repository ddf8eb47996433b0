#!/bin/sh
# One worker of the fault campaign, on a display and Wine prefix of its own
# kept for all its runs:
#   fault_worker.sh PROGRAM DRIVER OUT_DIR
# PROGRAM is the copy of Quantilo.exe that imports the injector, with the
# injector beside it. It prints "ready" once its prefix is made and the
# driver has listed the sessions' steps in OUT_DIR/sessions.txt; then a
# driver serves the runs: it reads "REPORT [PROCESS FUNCTION PHASE CALL
# MODE]" lines from the input and answers "done" as each report is
# written. Wine's own output goes to OUT_DIR/worker.log.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/wine-env.sh"
. "$here/../../tools/wine-desktop.sh"
program=$1
driver=$2
out=$3
mkdir -p "$out"
trap 'desktop_stop; exit 130' INT TERM
trap desktop_stop EXIT
LANG=en_US.UTF-8
export LANG
desktop_start 96
folder="$WINEPREFIX/drive_c/fault"
mkdir -p "$folder"
cp "$program" "$folder/Quantilo.exe"
cp "$(dirname "$program")/faultinject.dll" "$folder/"
cp "$driver" "$folder/fault_driver.exe"
# A crash ends the process with its exception's code: no debugger, no box.
cat >"$WINEPREFIX/crash.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=-
"Auto"="0"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
"$wine_program" regedit /S "$(windows_path "$WINEPREFIX/crash.reg")" </dev/null >/dev/null 2>&1
"$wine_program" "$folder/fault_driver.exe" --sessions </dev/null >"$out/sessions.txt" 2>>"$out/worker.log"
echo ready
# What runs leave in the desktop's session (the icons and task-bar buttons
# of copies that crashed) slows every later run: the session is started
# afresh, the prefix kept, every so many runs.
while :; do
  "$wine_program" "$folder/fault_driver.exe" 'C:\fault\Quantilo.exe' --serve 40 2>>"$out/worker.log"
  [ $? -eq 3 ] || break
  wine_server_stop
  wine_server_start
done
