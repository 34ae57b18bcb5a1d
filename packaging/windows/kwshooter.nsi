; The KW Shooter installer: a 64-bit NSIS installer (Debian's nsis ships the
; amd64 stubs), with a Start-menu entry and an uninstaller.
;   makensis -DEXE=path\to\kwshooter.exe -DREADME=path\to\README.txt -DOUTFILE=setup.exe kwshooter.nsi
; Silent: setup.exe /S, and "Uninstall.exe" /S.
Target amd64-unicode
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "x64.nsh"

Name "KW Shooter"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\KW Shooter"
InstallDirRegKey HKLM "Software\KW Shooter" "InstallDir"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KW Shooter"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "KW Shooter"
  SetRegView 64
  SetOutPath "$INSTDIR"
  File "/oname=kwshooter.exe" "${EXE}"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\KW Shooter"
  CreateShortcut "$SMPROGRAMS\KW Shooter\KW Shooter.lnk" "$INSTDIR\kwshooter.exe"
  CreateShortcut "$SMPROGRAMS\KW Shooter\Uninstall KW Shooter.lnk" "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "Software\KW Shooter" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "KW Shooter"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "1.0.0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "KW Shooter developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kwshooter.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$SMPROGRAMS\KW Shooter\KW Shooter.lnk"
  Delete "$SMPROGRAMS\KW Shooter\Uninstall KW Shooter.lnk"
  RMDir "$SMPROGRAMS\KW Shooter"
  Delete "$INSTDIR\kwshooter.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\KW Shooter"
SectionEnd
