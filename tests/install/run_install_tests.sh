#!/bin/sh
# run_install_tests.sh DIST PROBE_EXE ARCH: install_tests.py on a fresh
# virtual display and Wine prefix with Wine's virtual desktop (a real
# notification area for the started program's icon), ended afterwards.
# For ARCH win32 run it in the i686 root: tools/emulate-i686 sh THIS ...
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/wine-env.sh"
. "$here/../../tools/wine-desktop.sh"
trap desktop_stop EXIT INT TERM
started=$(date +%s)
desktop_start 96
python3 "$here/install_tests.py" "$1" "$2" "$3"
status=$?
echo "install tests of the $3 package in $(($(date +%s) - started)) s"
exit $status
