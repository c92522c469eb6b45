; The Windows installer: the programs, CardStat.Dat, the help file and the
; DLLs in Program Files, a Start-menu folder, an uninstaller and its entry in
; Apps & features. Built by scripts/build-windows.sh, which passes
;   VERSION         the program's version (2.0.0)
;   SOURCE          the staged folder to install
;   UNINSTALL_LIST  a file of Delete/RMDir lines for every staged file
;   OUTFILE         the installer to write
; The installed programs keep their per-user files under %APPDATA% and
; %LOCALAPPDATA%; the marker file beside them tells them they are installed.

; A 64-bit installer for 64-bit programs (it also runs under a 64-bit-only Wine).
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!include "MUI2.nsh"

!define PRODUCT "Mervick"
!define TITLE "Zelvane Mervick"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mervick"
!define MARKER "mervick.installed"

Name "${TITLE}"
Caption "${TITLE} ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${TITLE}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${TITLE} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "The Mervick developers"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\mervick.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    File /r "${SOURCE}/*"
    ; Installed mode: the programs read and write per-user files, never
    ; their own folder.
    FileOpen $0 "$INSTDIR\${MARKER}" w
    FileWrite $0 "This file marks the folder it lies in as an installed Mervick's program$\r$\n"
    FileWrite $0 "folder. Installed, Mervick never writes here: it keeps its settings in$\r$\n"
    FileWrite $0 "%APPDATA%\Mervick\ and reads the player's own card data file$\r$\n"
    FileWrite $0 "%LOCALAPPDATA%\Mervick\CardStat.Dat before the sample beside it.$\r$\n"
    FileWrite $0 "Without this file, Mervick keeps everything beside itself.$\r$\n"
    FileClose $0
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateDirectory "$SMPROGRAMS\${TITLE}"
    CreateShortcut "$SMPROGRAMS\${TITLE}\${TITLE}.lnk" "$INSTDIR\mervick.exe"
    CreateShortcut "$SMPROGRAMS\${TITLE}\Uninstall ${TITLE}.lnk" "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Mervick developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mervick.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; Only what the installer put down: a folder the player chose may hold
    ; other files. The per-user settings and card data stay, as they are the
    ; player's own.
    !include "${UNINSTALL_LIST}"
    Delete "$INSTDIR\${MARKER}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${TITLE}\${TITLE}.lnk"
    Delete "$SMPROGRAMS\${TITLE}\Uninstall ${TITLE}.lnk"
    RMDir "$SMPROGRAMS\${TITLE}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
