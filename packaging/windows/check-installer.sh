#!/usr/bin/env bash
# Installs the Windows installer silently under Wine, runs the installed tavrin-cli on the demo bus, uninstalls
# silently and checks that nothing is left; checks that the installer and the portable zip hold the programs only,
# never the Wine-only test scaffolding (the cfgmgr32.dll stand-in of tests/usb/wine/). Wine's environment
# (WINEPREFIX and the rest) comes from the caller.
#   packaging/windows/check-installer.sh SETUP_EXE ZIP
set -uo pipefail
setup=$(realpath "$1")
zip=$(realpath "$2")
wine=/usr/lib/wine/wine64
drive_c="$WINEPREFIX/drive_c"
folder="$drive_c/Program Files/Tavrin Configuration Tool"  # where the installer puts it unless told otherwise
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavrin Configuration Tool"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TavrinConfigurationTool'
failures=0
passed=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok    installer: $what"; passed=$((passed + 1)); else echo "FAIL  installer: $what"; failures=$((failures + 1)); fi
}
gone_within() {  # gone_within SECONDS PATH: the uninstaller runs on from a copy of itself after it returns
  for _ in $(seq $(($1 * 10))); do [ -e "$2" ] || return 0; sleep 0.1; done
  return 1
}

rm -rf "$folder"
"$wine" "$setup" /S >/dev/null 2>&1
check "silent install ends with 0" test $? -eq 0
for f in tavrin-config.exe tavrin-config-demo.exe tavrin-bus.exe tavrin-bus-demo.exe tavrin-cli.exe tavrin-cli-demo.exe \
  LICENSE.txt uninstall.exe; do
  check "installs $f" test -f "$folder/$f"
done
check "installs nothing but the programs, the licence and the uninstaller" \
  test "$(find "$folder" -type f | wc -l)" -eq 8
check "  no cfgmgr32.dll among them" bash -c "! find '$folder' -iname cfgmgr32.dll | grep -q ."
check "the zip holds the six programs and the licence, no DLL" bash -c \
  "[ \$(unzip -Z1 '$zip' | grep -cE '/(tavrin-config|tavrin-config-demo|tavrin-bus|tavrin-bus-demo|tavrin-cli|tavrin-cli-demo)[.]exe$|/LICENSE[.]txt$') -eq 7 ] &&
   ! unzip -Z1 '$zip' | grep -qi '[.]dll$'"
check "registers itself under Apps" bash -c "'$wine' reg query '$uninstall_key' >/dev/null 2>&1"
for link in "Tavrin Configuration Tool.lnk" "Tavrin Configuration Tool (demo).lnk" "Tavrin Bus Monitor.lnk" \
  "Tavrin Bus Monitor (demo).lnk" "Tavrin Configuration Tool with the Bus Monitor (demo).lnk" \
  "tavrin-cli command prompt.lnk"; do
  check "Start menu: $link" test -f "$menu/$link"
done
out=$("$wine" "$folder/tavrin-cli.exe" --demo scan --wait 100 2>&1)
check "the installed tavrin-cli.exe --demo scan lists the six demo modules" \
  test "$(printf '%s\n' "$out" | grep -cE '^(encoder|switch|analog|keyboard|digital|display) ')" -eq 6
"$wine" "$folder/uninstall.exe" /S >/dev/null 2>&1
check "silent uninstall removes the folder" gone_within 30 "$folder"
check "and the Start-menu folder" gone_within 5 "$menu"
check "and its entry under Apps" bash -c "! '$wine' reg query '$uninstall_key' >/dev/null 2>&1"
echo "installer checks: $passed passed, $failures failed"
exit $((failures > 0))
