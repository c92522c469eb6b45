; The Windows installer: the programs, CardStat.Dat, the help file, the
; licences and the DLLs in Program Files, a Start-menu folder, an uninstaller
; and its entry in Apps & features. Built by scripts/build-windows.sh, which
; passes
;   VERSION         the program's version (2.0.0)
;   SOURCE          the staged folder to install
;   UNINSTALL_LIST  a file of Delete/RMDir lines for every staged file but
;                   CardStat.Dat, which the sections below look at first
;   OUTFILE         the installer to write
;   ICON            the programs' icon (.ico)
;   SIZE_KB         the staged folder's size in KiB, for Apps & features
; The installed programs keep their per-user files under %APPDATA% and
; %LOCALAPPDATA%; the marker file beside them tells them they are installed.

; A 64-bit installer for 64-bit programs (it also runs under a 64-bit-only Wine).
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Mervick"
!define TITLE "Zelvane Mervick"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mervick"
!define MARKER "mervick.installed"
!define CARD_DATA "CardStat.Dat"
; What the installer did with a card data file it found, for the player.
!define INSTALL_LOG "install.log"
!define UNINSTALL_LOG "uninstall.log"

Name "${TITLE}"
Caption "${TITLE} ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${TITLE}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "The Mervick developers"
VIAddVersionKey "FileDescription" "${TITLE} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "The Mervick developers. MIT License."

!define MUI_ABORTWARNING
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE.txt"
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

; --- The card data file in the program folder ----------------------------------
; A player may have put their own CardStat.Dat where the sample lies. Only a
; sample an installer put down is replaced or removed: the one this installer
; carries (unpacked to $PLUGINSDIR for the comparison), or an earlier
; version's, known by the size and time recorded when it was installed.

!macro CARD_DATA_FUNCTIONS UN
; Whether two files hold the same bytes: pushes 1 or 0.
Function ${UN}SameFiles
    Exch $1 ; second file
    Exch
    Exch $0 ; first file
    Push $2
    Push $3
    Push $4
    Push $5
    StrCpy $5 0
    ClearErrors
    FileOpen $2 "$0" r
    ${IfNot} ${Errors}
        FileOpen $3 "$1" r
        ${IfNot} ${Errors}
            FileSeek $2 0 END $4
            FileSeek $3 0 END $0
            ${If} $4 = $0
                FileSeek $2 0 SET
                FileSeek $3 0 SET
                StrCpy $5 1
                ${Do}
                    ClearErrors
                    FileReadByte $2 $0
                    ${If} ${Errors}
                        ${Break}
                    ${EndIf}
                    FileReadByte $3 $1
                    ${If} $0 != $1
                        StrCpy $5 0
                        ${Break}
                    ${EndIf}
                ${Loop}
            ${EndIf}
            FileClose $3
        ${EndIf}
        FileClose $2
    ${EndIf}
    StrCpy $0 $5
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

; The program folder's card data file as "size time-high time-low".
Function ${UN}CardDataIdentity
    Push $1
    Push $2
    FileOpen $0 "$INSTDIR\${CARD_DATA}" r
    FileSeek $0 0 END $2
    FileClose $0
    GetFileTime "$INSTDIR\${CARD_DATA}" $0 $1
    StrCpy $0 "$2 $0 $1"
    Pop $2
    Pop $1
    Push $0
FunctionEnd

; Whether the program folder's card data file is a sample: pushes 1 or 0.
Function ${UN}IsSample
    Push "$INSTDIR\${CARD_DATA}"
    Push "$PLUGINSDIR\${CARD_DATA}"
    Call ${UN}SameFiles
    Pop $3
    ${If} $3 = 0
        ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "SampleCardData"
        ${If} $1 != ""
            Call ${UN}CardDataIdentity
            Pop $2
            ${If} $2 == $1
                StrCpy $3 1
            ${EndIf}
        ${EndIf}
    ${EndIf}
    Push $3
FunctionEnd
!macroend
!insertmacro CARD_DATA_FUNCTIONS ""
!insertmacro CARD_DATA_FUNCTIONS "un."

Section "Install"
    SetOutPath "$INSTDIR"
    File /r /x "${CARD_DATA}" "${SOURCE}/*"

    InitPluginsDir
    File "/oname=$PLUGINSDIR\${CARD_DATA}" "${SOURCE}\${CARD_DATA}"
    ; A note of an earlier uninstall tells of a file this install may no
    ; longer keep.
    Delete "$INSTDIR\${UNINSTALL_LOG}"
    ; UTF-16 with its byte order mark: the folder's name is written whole,
    ; whatever the system's code page (FileWrite would write its "?").
    FileOpen $9 "$INSTDIR\${INSTALL_LOG}" w
    FileWriteUTF16LE /BOM $9 "${TITLE} ${VERSION} was installed in $INSTDIR.$\r$\n"
    StrCpy $0 1
    ${If} ${FileExists} "$INSTDIR\${CARD_DATA}"
        Call IsSample
        Pop $0
    ${EndIf}
    ${If} $0 = 1
        CopyFiles /SILENT "$PLUGINSDIR\${CARD_DATA}" "$INSTDIR\${CARD_DATA}"
        Call CardDataIdentity
        Pop $0
        WriteRegStr HKLM "${UNINSTALL_KEY}" "SampleCardData" "$0"
        FileWriteUTF16LE $9 "It put the sample card data file ${CARD_DATA} beside the programs.$\r$\n"
    ${Else}
        DetailPrint "Kept your own $INSTDIR\${CARD_DATA}: it is not the sample."
        FileWriteUTF16LE $9 "It kept the ${CARD_DATA} it found beside the programs: that file differs$\r$\n"
        FileWriteUTF16LE $9 "from the sample card data, so it is yours. It was not replaced, and the$\r$\n"
        FileWriteUTF16LE $9 "uninstaller will not remove it.$\r$\n"
    ${EndIf}
    FileClose $9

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
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mervick.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; Only what the installer put down: a folder the player chose may hold
    ; other files. The per-user settings and card data stay, as they are the
    ; player's own.
    !include "${UNINSTALL_LIST}"
    ; Written again below only when this uninstall keeps a file: a note
    ; left by an earlier one may speak of a file that is gone.
    Delete "$INSTDIR\${UNINSTALL_LOG}"
    InitPluginsDir
    File "/oname=$PLUGINSDIR\${CARD_DATA}" "${SOURCE}\${CARD_DATA}"
    ${If} ${FileExists} "$INSTDIR\${CARD_DATA}"
        Call un.IsSample
        Pop $0
        ${If} $0 = 1
            Delete "$INSTDIR\${CARD_DATA}"
        ${Else}
            ; The folder stays for the player's file; a note says why.
            DetailPrint "Kept your own $INSTDIR\${CARD_DATA}: it is not the sample."
            FileOpen $9 "$INSTDIR\${UNINSTALL_LOG}" w
            FileWriteUTF16LE /BOM $9 "${TITLE} was removed. It kept ${CARD_DATA} here: that file differs$\r$\n"
            FileWriteUTF16LE $9 "from the sample card data it installed, so it is yours.$\r$\n"
            FileClose $9
        ${EndIf}
    ${EndIf}
    Delete "$INSTDIR\${INSTALL_LOG}"
    Delete "$INSTDIR\${MARKER}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${TITLE}\${TITLE}.lnk"
    Delete "$SMPROGRAMS\${TITLE}\Uninstall ${TITLE}.lnk"
    RMDir "$SMPROGRAMS\${TITLE}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
