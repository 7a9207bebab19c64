; The Windows installer, built by scripts/package-windows with makensis:
;   makensis -DVERSION=X.Y.Z -DSTAGE=DIR -DICON=FILE -DWIZARD=FILE -DOUTFILE=FILE selvantora.nsi
; The installer's own switches: /S installs silently, /D=FOLDER sets the
; program's folder, and /STARTATLOGIN starts the program with the desktop,
; minimised (the finish page offers the same, unticked).
; WIZARD is the program's own picture for the welcome and finish pages.
; STAGE holds selvantora.exe, selvantorahelp.html and LICENSE.txt, their
; times set to the commit's, so two builds give the same bytes, and the
; help page's time tells an upgrade whether it is newer.
;
; For the current user, without administrator rights: the program goes to
; the user's own programs folder, and a folder of the user's own in
; Documents holds the settings, the bells and the help page. The program
; works in the folder it is started in, so the Start-menu entry starts it
; there. Uninstalling takes the program and its entries away and leaves
; that folder as it is.

Unicode true
SetCompressor /SOLID lzma
SetDateSave on
RequestExecutionLevel user
ManifestDPIAware true

!define APP "Selvantora"
!define PUBLISHER "The Selvantora developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define MAIN_WINDOW "Selvantora Meditation Timer"
!define FOLDER_ENTRY "${APP} Bells Folder"
!define SYNCHRONIZE 0x00100000

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${APP}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright © 2026 ${PUBLISHER}. Free software under the GNU General Public License, version 3 or later (GPL-3.0-or-later)."

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${APP}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Start ${APP} when I log in"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION StartAtLogin

!define MUI_WELCOMEPAGE_TEXT "Setup installs ${APP} ${VERSION} for you alone; it needs no administrator rights.$\r$\n$\r$\nYour settings, your own *.wav bells and the help page live in Documents\${APP}. Upgrading or uninstalling ${APP} leaves them there.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
; The GPL asks no one to accept it to use the program: the page informs.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Selvantora is free software: you may use, share and change it under these terms."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${APP} will be uninstalled from the folder below. Your settings, your own *.wav bells and the help page in Documents\${APP} stay where they are."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A running program holds its file, and keeps its settings until it closes:
; it is asked to close as its close box would, which saves them, and waited
; for until its process has ended and let go of the file. Silently that is
; done without asking.
!macro CloseRunningProgram un
Function ${un}CloseRunningProgram
    FindWindow $0 "#32770" "${MAIN_WINDOW}"
    ${If} $0 == 0
        Return
    ${EndIf}
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION "${APP} is running. OK closes it, saving its settings; Cancel stops here." /SD IDOK IDOK close
    Abort
close:
    ; Every window of the program, one per folder it runs in, in turn.
    ${Do}
        FindWindow $0 "#32770" "${MAIN_WINDOW}"
        ${If} $0 == 0
            ${Break}
        ${EndIf}
        StrCpy $3 0
        System::Call "user32::GetWindowThreadProcessId(p r0, *i .r3)"
        System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r3) p .r4"
        System::Call "user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)"
        StrCpy $5 1
        ${If} $4 P<> 0
            System::Call "kernel32::WaitForSingleObject(p r4, i 30000) i .r5"
            System::Call "kernel32::CloseHandle(p r4)"
        ${EndIf}
        ${If} $5 != 0
            MessageBox MB_OK|MB_ICONSTOP "${APP} did not close. Close it and run this again." /SD IDOK
            Abort
        ${EndIf}
    ${Loop}
FunctionEnd
!macroend
!insertmacro CloseRunningProgram ""
!insertmacro CloseRunningProgram "un."

Function StartProgram
    SetOutPath "$DOCUMENTS\${APP}"
    Exec '"$INSTDIR\selvantora.exe"'
FunctionEnd

; The shortcut the program's own "Start Selvantora When I Log In" writes:
; the same name, folder and a minimised window that takes no focus (NSIS
; writes SW_SHOWMINIMIZED as the shell's SW_SHOWMINNOACTIVE).
Function StartAtLogin
    SetOutPath "$DOCUMENTS\${APP}"
    CreateShortcut "$SMSTARTUP\${APP}.lnk" "$INSTDIR\selvantora.exe" "" \
        "$INSTDIR\selvantora.exe" 0 SW_SHOWMINIMIZED "" "Starts ${APP}'s bells, minimised"
FunctionEnd

Section
    SetShellVarContext current
    Call CloseRunningProgram

    ; Noted so the uninstaller takes away the user's programs folder only if
    ; this made it: it was not there, and the program goes inside it.
    StrCpy $0 "$LOCALAPPDATA\Programs\"
    StrLen $1 $0
    StrCpy $2 "$INSTDIR" $1
    ${If} $2 == $0
    ${AndIfNot} ${FileExists} "$LOCALAPPDATA\Programs\*.*"
        WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeProgramsFolder" 1
    ${EndIf}
    SetOutPath "$INSTDIR"
    ; A program that could not be replaced is a failed install, not a
    ; success with the old program left in place.
    ClearErrors
    File "${STAGE}/selvantora.exe"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "$INSTDIR\selvantora.exe could not be replaced. Close ${APP} and run this again." /SD IDOK
        Abort
    ${EndIf}
    File "${STAGE}/LICENSE.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The user's folder. An upgrade brings a newer help page and touches
    ; nothing else there.
    SetOutPath "$DOCUMENTS\${APP}"
    SetOverwrite ifnewer
    File "${STAGE}/selvantorahelp.html"
    SetOverwrite on

    ; A shortcut works in the output folder: the program starts in the
    ; user's folder, as the help page and the bells are found there.
    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\selvantora.exe" "" \
        "$INSTDIR\selvantora.exe" 0 SW_SHOWNORMAL "" "Meditation timer with bells"
    CreateShortcut "$SMPROGRAMS\${FOLDER_ENTRY}.lnk" "$DOCUMENTS\${APP}" "" \
        "$INSTDIR\selvantora.exe" 0 SW_SHOWNORMAL "" "Your settings and bells for ${APP}"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\selvantora.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "https://www.selvantora.org/"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/STARTATLOGIN" $1
    ${IfNot} ${Errors}
        Call StartAtLogin
    ${EndIf}
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Call un.CloseRunningProgram

    Delete "$SMPROGRAMS\${APP}.lnk"
    Delete "$SMPROGRAMS\${FOLDER_ENTRY}.lnk"
    Delete "$SMSTARTUP\${APP}.lnk"
    Delete "$INSTDIR\selvantora.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The user's programs folder goes too if this made it and it is empty.
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "MadeProgramsFolder"
    ${If} $0 == 1
        RMDir "$LOCALAPPDATA\Programs"
    ${EndIf}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; $DOCUMENTS\Selvantora stays: the user's settings and bells.
SectionEnd

; The uninstaller runs as a copy of itself in the temporary folder, which
; cannot delete itself; a hidden command deletes it once it has ended. Only
; that file and its own folder: never anything of the user's.
Function un.onUninstSuccess
    ${GetFileName} "$EXEDIR" $0
    StrCpy $1 $0 4
    StrCpy $2 $0 "" -4
    ${If} "$EXEDIR" != "$INSTDIR"
    ${AndIf} $1 == "~nsu"
    ${AndIf} $2 == ".tmp"
        ; Not from inside it: a folder someone works in cannot go.
        SetOutPath "$TEMP"
        ExecShell "open" "$SYSDIR\cmd.exe" '/d /c for /l %i in (1,1,30) do @(ping -n 2 127.0.0.1 >nul & del /f /q "$EXEDIR\$EXEFILE" 2>nul & rd "$EXEDIR" 2>nul & if not exist "$EXEDIR" exit)' SW_HIDE
    ${EndIf}
FunctionEnd
