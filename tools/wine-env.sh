# Sourced by every script that runs Wine: where Wine's programs are, the
# environment every run gets, and a prefix's server started and ended.
#
#   wine_environment PREFIX   exports the environment of a run in PREFIX
#   wine_boot                 sets up the prefix of WINEPREFIX
#   wine_server_start         starts that prefix's server, kept running
#   wine_server_stop          ends the server and every program of the prefix
#   windows_path FILE         the Windows path of FILE, on standard output
#   wine_remove_prefix DIR    removes a prefix and its server's socket folder

wine_program=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver

# A private prefix, never the user's own ~/.wine; Wine's messages only where
# the caller asks for them; no download offer for the .NET and HTML engines;
# no menu entries on the machine for the Start-menu links an installer makes.
wine_environment() {
  export WINEPREFIX="$1" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# Neither the server nor the programs wineboot leaves running may hold the
# caller's output open, or whoever waits for that output (CTest) would hang.
wine_boot() {
  "$wine_program" wineboot --init </dev/null >/dev/null 2>&1
}

# A persistent server: each program start then does not pay for starting one.
wine_server_start() {
  "$wine_server" -p </dev/null >/dev/null 2>&1
}

# -k ends only the processes of this prefix's own server; -w waits for them.
wine_server_stop() {
  "$wine_server" -k 2>/dev/null || true
  "$wine_server" -w 2>/dev/null || true
}

windows_path() {
  "$wine_program" winepath -w "$1" 2>/dev/null
}

# The socket folder a server leaves in /tmp is named after its prefix's
# device and inode (server-<device>-<inode>, in hex).
wine_remove_prefix() {
  [ -d "$1" ] || return 0
  server="server-$(printf '%x-%x' "$(stat -c %d "$1")" "$(stat -c %i "$1")")"
  rm -rf "$1"
  for dir in /tmp/.wine-"$(id -u)"/"$server" /tmp/wine-*/"$server"; do
    [ -d "$dir" ] || continue
    rm -rf "$dir"
    rmdir "$(dirname "$dir")" 2>/dev/null || true
  done
}
