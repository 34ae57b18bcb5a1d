; The KW Shooter installer: a 64-bit NSIS installer (Debian's nsis ships the
; amd64 stubs) in the Modern UI, with the game's icon on the installer and the
; uninstaller, a Start-menu entry, an entry among the installed apps, and a
; finish page that offers to run the game.
;   makensis -DVERSION=1.0.0 -DEXE=path\to\kwshooter.exe -DREADME=path\to\README.txt
;            -DNOTICES=path\to\NOTICES.txt -DICON=path\to\kwshooter.ico -DOUTFILE=setup.exe kwshooter.nsi
; (packaging/windows/make-packages.sh runs it so.) Silent: setup.exe /S, and "Uninstall.exe" /S.
; Neither replaces nor removes a game that is running: each says so and ends,
; silently with exit code 2, having changed nothing.
; Each file keeps its time as given, which make-packages.sh sets to the
; commit's: the installer holds no time of its own build.
Target amd64-unicode
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
; Sharp on a scaled desktop, and told the real Windows version.
ManifestDPIAware true
ManifestSupportedOS all

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

Name "KW Shooter"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\KW Shooter"
InstallDirRegKey HKLM "Software\KW Shooter" "InstallDir"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KW Shooter"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; Ticked: Finish starts the game that was just installed.
!define MUI_FINISHPAGE_RUN "$INSTDIR\kwshooter.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run KW Shooter"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A running kwshooter.exe is mapped by Windows, which refuses it to any writer:
; so the file opens for writing exactly when no copy of the game runs from it.
; Not running (or not there): on. Running: a message box that offers to try
; again once the game is closed, or to leave; silently, exit code 2.
!macro GameNotRunning un what
  Function ${un}GameNotRunning
    again:
      IfFileExists "$INSTDIR\kwshooter.exe" 0 free
      ClearErrors
      FileOpen $0 "$INSTDIR\kwshooter.exe" a
      IfErrors running
      FileClose $0
    free:
      Return
    running:
      IfSilent quit
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "KW Shooter is running from $INSTDIR.$\r$\n$\r$\nClose the game, then choose Retry to ${what} it; or Cancel to leave it as it is." \
        /SD IDCANCEL IDRETRY again
    quit:
      SetErrorLevel 2
      Quit
  FunctionEnd
!macroend
!insertmacro GameNotRunning "" "update"
!insertmacro GameNotRunning "un." "uninstall"

; The installer checks before its first page (an update over a running game),
; and again as it starts to copy: the game may have been started meanwhile.
Function .onInit
  SetRegView 64
  Call GameNotRunning
FunctionEnd

Function un.onInit
  SetRegView 64
  Call un.GameNotRunning
FunctionEnd

; What Explorer's Properties show of the installer.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "KW Shooter"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "KW Shooter Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright 2026 KW Shooter developers"

Section "KW Shooter"
  SetRegView 64
  SetOutPath "$INSTDIR"
  Call GameNotRunning
  File "/oname=kwshooter.exe" "${EXE}"
  File "/oname=README.txt" "${README}"
  File "/oname=NOTICES.txt" "${NOTICES}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\KW Shooter"
  CreateShortcut "$SMPROGRAMS\KW Shooter\KW Shooter.lnk" "$INSTDIR\kwshooter.exe"
  CreateShortcut "$SMPROGRAMS\KW Shooter\Uninstall KW Shooter.lnk" "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "Software\KW Shooter" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "KW Shooter"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "KW Shooter developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kwshooter.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size that the list of installed apps shows, in KiB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$SMPROGRAMS\KW Shooter\KW Shooter.lnk"
  Delete "$SMPROGRAMS\KW Shooter\Uninstall KW Shooter.lnk"
  RMDir "$SMPROGRAMS\KW Shooter"
  Delete "$INSTDIR\kwshooter.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\NOTICES.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\KW Shooter"
SectionEnd
