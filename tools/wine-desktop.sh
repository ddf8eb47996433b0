# Sourced by scripts that run the window program, after wine-env.sh: a
# virtual X display, a fresh private Wine prefix with Wine's virtual desktop
# (a real taskbar and notification area), and the cleanup of everything they
# started, by pid.
#
#   desktop_start [DPI]   sets DISPLAY and WINEPREFIX
#   desktop_run EXE ...   starts a Windows program in the background; sets LAST_PID
#   desktop_run_traced LOG EXE ...   the same, tracing its Shell_NotifyIconA calls
#   desktop_stop          ends what was started and removes the prefix

DESKTOP_PIDS=""
DESKTOP_XVFB_PID=""
DESKTOP_PREFIX=""
DESKTOP_SIZE="${DESKTOP_SIZE:-800x600}"

# Wine's own fonts (Tahoma, the window's font; Marlett, the caption
# buttons') are not found where Debian installs them: put them in the prefix.
# The edit boxes' Verdana is not free: a Verdana-like face stands in.
desktop_install_fonts() {
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
}

desktop_start() {
  dpi="${1:-96}"
  if [ -z "${DISPLAY:-}" ] || [ "${DESKTOP_OWN_DISPLAY:-yes}" = yes ]; then
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${DESKTOP_SIZE}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    DESKTOP_XVFB_PID=$!
    read -r display_number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$display_number"
  fi
  DESKTOP_PREFIX=$(mktemp -d /tmp/quantilo-wine.XXXXXX)
  wine_environment "$DESKTOP_PREFIX"
  # A new prefix can get the inode of one just removed, and with it the
  # socket of that prefix's server if it has not quite gone: end it first.
  wine_server_stop
  wine_server_start
  wine_boot
  [ -d "$WINEPREFIX/drive_c/windows/Fonts" ] || echo "desktop_start: wineboot did not set up $WINEPREFIX" >&2
  desktop_install_fonts
  settings="$WINEPREFIX/desktop.reg"
  cat >"$settings" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"Verdana"="DejaVu Sans"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"Default"="$DESKTOP_SIZE"

[HKEY_CURRENT_USER\\Software\\Wine\\Debug]
"RelayInclude"="shell32.Shell_NotifyIconA"

[HKEY_CURRENT_USER\\Control Panel\\Desktop]
"LogPixels"=dword:$(printf '%08x' "$dpi")

[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts]
"LogPixels"=dword:$(printf '%08x' "$dpi")
REG
  "$wine_program" regedit /S "$(windows_path "$settings")" </dev/null >/dev/null 2>&1
  # The desktop wineboot left running is not a virtual one: start afresh, so
  # that the next program brings up the virtual desktop with its taskbar.
  wine_server_stop
  wine_server_start
}

desktop_run() {
  "$wine_program" "$@" </dev/null >/dev/null 2>&1 &
  LAST_PID=$!
  DESKTOP_PIDS="$DESKTOP_PIDS $LAST_PID"
}

# desktop_run_traced LOG EXE ...: the same, with the program's calls of
# Shell_NotifyIconA traced into LOG (the prefix limits the relay trace to it).
desktop_run_traced() {
  log=$1
  shift
  WINEDEBUG=+relay "$wine_program" "$@" </dev/null >/dev/null 2>"$log" &
  LAST_PID=$!
  DESKTOP_PIDS="$DESKTOP_PIDS $LAST_PID"
}

desktop_stop() {
  for pid in $DESKTOP_PIDS; do kill "$pid" 2>/dev/null || true; done
  DESKTOP_PIDS=""
  if [ -n "$DESKTOP_PREFIX" ]; then
    (export WINEPREFIX="$DESKTOP_PREFIX" && wine_server_stop)
    wine_remove_prefix "$DESKTOP_PREFIX"
    DESKTOP_PREFIX=""
  fi
  if [ -n "$DESKTOP_XVFB_PID" ]; then
    kill "$DESKTOP_XVFB_PID" 2>/dev/null || true
    wait "$DESKTOP_XVFB_PID" 2>/dev/null || true
    DESKTOP_XVFB_PID=""
  fi
}
