; Pickora's installer for Windows: a per-user install, without administrator rights, of everything
; in a bundle folder. packaging/windows/make-installer.sh runs makensis with these defines:
;   BUNDLE_DIR       the bundle folder (pickora.exe and all it needs), installed whole
;   UNINSTALL_LIST   an include file defining the macro PICKORA_REMOVE_FILES, which deletes each
;                    file and then each folder of the bundle under $INSTDIR, deepest first
;   VERSION          four numbers, as the version record needs them: 0.2.0.3
;   DISPLAY_VERSION  the version users see (defaults to VERSION): 0.2.0+3
;   RUN_VALUE_NAME   the name the program gives its start-at-login value under the Run key (the
;                    product name of its version record)
;   OUTFILE          the installer to write
; The uninstaller deletes only what the bundle held, never the folder recursively: a folder the
; user picked may hold files of theirs. The user's settings (under %APPDATA%) stay.
; A 64-bit installer for the 64-bit program: it needs no 32-bit Windows layer (WOW64) either.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef BUNDLE_DIR
  !error "Define BUNDLE_DIR, the bundle folder to install (see make-installer.sh)."
!endif
!ifndef UNINSTALL_LIST
  !error "Define UNINSTALL_LIST, the uninstaller's file list (see make-installer.sh)."
!endif
!ifndef VERSION
  !error "Define VERSION as four numbers, e.g. 0.2.0.3."
!endif
!ifndef OUTFILE
  !error "Define OUTFILE, the installer to write."
!endif
!ifndef DISPLAY_VERSION
  !define DISPLAY_VERSION "${VERSION}"
!endif
!ifndef RUN_VALUE_NAME
  !define RUN_VALUE_NAME "pickora"
!endif

!define PRODUCT "Pickora"
!define PUBLISHER "Pickora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define WINDOW_CLASS "PICKORA_RUNNER_WIN32_WINDOW"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define ICON_FILE "${__FILEDIR__}/../../runner/windows/resources/app_icon.ico"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include "${UNINSTALL_LIST}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An update goes where the installed copy is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${DISPLAY_VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 the Pickora developers"

!define MUI_ICON "${ICON_FILE}"
!define MUI_UNICON "${ICON_FILE}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\pickora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Pickora"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Asks every running Pickora to close (its window gets WM_CLOSE) and waits until its program file
; can be written. One that stays (say, busy or claiming the message) leaves the user to retry or
; give up; a silent run gives up, with nothing changed.
!macro CLOSE_RUNNING_PICKORA UN
Function ${UN}CloseRunningPickora
  retry:
  StrCpy $R1 0 ; tenths of a second waited
  StrCpy $R2 0 ; the window last asked
  ${Do}
    FindWindow $R0 "${WINDOW_CLASS}"
    ${If} $R0 = 0
      ; The process ends shortly after its window: wait until the running image is released.
      ${IfNot} ${FileExists} "$INSTDIR\pickora.exe"
        Return
      ${EndIf}
      ClearErrors
      FileOpen $R3 "$INSTDIR\pickora.exe" a
      ${IfNot} ${Errors}
        FileClose $R3
        Return
      ${EndIf}
    ${ElseIf} $R0 <> $R2
      SendMessage $R0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
      StrCpy $R2 $R0
    ${EndIf}
    ${If} $R1 >= 50
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $R1 $R1 + 1
  ${Loop}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Pickora is still running. Close it, then choose Retry." /SD IDCANCEL IDRETRY retry
  Abort "Pickora is still running."
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_PICKORA ""
!insertmacro CLOSE_RUNNING_PICKORA "un."

Section "Pickora" SecPickora
  SectionIn RO
  Call CloseRunningPickora

  ; An update first takes away the files the installed version put there, so that none it no
  ; longer ships stays behind. Only our own uninstaller, found where our entry says we are: a
  ; folder the user picked may hold another program's uninstall.exe.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
  ${AndIf} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecWait '"$INSTDIR\uninstall.exe" /S /UPDATE _?=$INSTDIR'
  ${EndIf}

  SetOutPath "$INSTDIR"
  File /r "${BUNDLE_DIR}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\pickora.exe" "" "$INSTDIR\pickora.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${DISPLAY_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pickora.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecPickora} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Call un.CloseRunningPickora

  !insertmacro PICKORA_REMOVE_FILES
  Delete "$INSTDIR\uninstall.exe"
  ; Without /r: a folder that still holds anything (the user's files) stays.
  RMDir "$INSTDIR"

  ; An update keeps the entries: the new version rewrites them.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/UPDATE" $1
  ${IfNot} ${Errors}
    Return
  ${EndIf}

  ; The entries belong to the copy installed last; if that is another folder's, they stay.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
    Return
  ${EndIf}
  Delete "${SHORTCUT}"
  ; Start at login, only when it starts this copy (the program writes "<quoted path>" <arguments>).
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE_NAME}"
  StrCpy $1 '"$INSTDIR\pickora.exe"'
  StrLen $2 $1
  StrCpy $3 $0 $2
  ${If} $3 == $1
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE_NAME}"
  ${EndIf}
  ; Last, so that an uninstall that stopped early can be run again from Apps & features.
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
