; The Windows installer: the programs, their Start-menu shortcuts, the licence, and an uninstaller that takes all of
; it away again. scripts/build-windows.sh builds it with makensis:
;   makensis -DVERSION=1.2.3 -DPROGRAMS=<folder of the .exe files> -DSOURCE=<source tree> -DOUTFILE=<setup.exe>
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Tavrin Configuration Tool"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TavrinConfigurationTool"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "See the licence"

!include "MUI2.nsh"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\tavrin-config.exe"
  File "${PROGRAMS}\tavrin-config-demo.exe"
  File "${PROGRAMS}\tavrin-bus.exe"
  File "${PROGRAMS}\tavrin-bus-demo.exe"
  File "${PROGRAMS}\tavrin-cli.exe"
  File "${PROGRAMS}\tavrin-cli-demo.exe"
  File /oname=LICENSE.txt "${SOURCE}\LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\tavrin-config.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} (demo).lnk" "$INSTDIR\tavrin-config-demo.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Tavrin Bus Monitor.lnk" "$INSTDIR\tavrin-bus.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Tavrin Bus Monitor (demo).lnk" "$INSTDIR\tavrin-bus-demo.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} with the Bus Monitor (demo).lnk" \
    "$INSTDIR\tavrin-config-demo.exe" "--bus-monitor"
  ; A command prompt in the user's folder with tavrin-cli on its PATH.
  SetOutPath "$PROFILE"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\tavrin-cli command prompt.lnk" "$SYSDIR\cmd.exe" \
    '/k "set "PATH=$INSTDIR;%PATH%" && tavrin-cli --help"'
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tavrin Configuration Tool developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavrin-config.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\tavrin-cli command prompt.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} (demo).lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Tavrin Bus Monitor.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Tavrin Bus Monitor (demo).lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} with the Bus Monitor (demo).lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$INSTDIR\tavrin-config.exe"
  Delete "$INSTDIR\tavrin-config-demo.exe"
  Delete "$INSTDIR\tavrin-bus.exe"
  Delete "$INSTDIR\tavrin-bus-demo.exe"
  Delete "$INSTDIR\tavrin-cli.exe"
  Delete "$INSTDIR\tavrin-cli-demo.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The demo bus's state of the user who uninstalls.
  SetShellVarContext current
  RMDir /r "$LOCALAPPDATA\tavrin-cli"
SectionEnd
