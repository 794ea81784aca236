# Sourced: Wine for the Windows programs. A prefix of our own, made once; a server kept running so that each
# program starts in a tenth of a second; no crash dialog that would wait for a click. Sets $wine to the loader.
export WINEPREFIX="${TAVRIN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrin-windows}/wine"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init </dev/null >/dev/null 2>&1
  wineserver -w
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
fi
# The server and Wine's own services outlive the programs that start them: started here, away from the caller's
# output, they cannot keep a pipe that reads it open; they end with the caller.
{ wineserver -p || true; "$wine" cmd /c exit; } </dev/null >/dev/null 2>&1  # -p fails when a server already runs
trap 'wineserver -k 2>/dev/null || true' EXIT
