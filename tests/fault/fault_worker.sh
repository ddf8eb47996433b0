#!/bin/sh
# One worker of the fault campaign, on a display and Wine prefix of its own
# kept for all its runs:
#   fault_worker.sh PROGRAM DRIVER RUNS OUT_DIR
# PROGRAM is the copy of Quantilo.exe that imports the injector, with the
# injector beside it. Each line of RUNS is "NAME [PROCESS FUNCTION PHASE
# CALL MODE]"; the driver's report of each goes to OUT_DIR/NAME.txt. A
# line "ready" in OUT_DIR/worker.log says the prefix is made.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/wine-env.sh"
. "$here/../../tools/wine-desktop.sh"
program=$1
driver=$2
runs=$3
out=$4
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
echo ready >>"$out/worker.log"
out_windows=$(windows_path "$out")
while read -r name fault; do
  [ -n "$name" ] || continue
  # shellcheck disable=SC2086
  "$wine_program" "$folder/fault_driver.exe" 'C:\fault\Quantilo.exe' "$out_windows\\$name.txt" $fault \
    </dev/null >>"$out/worker.log" 2>&1
  echo "done $name $?" >>"$out/worker.log"
done <"$runs"
