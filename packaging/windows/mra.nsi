; The installer of the desktop program: for the current user, without
; administrator rights. package-windows.sh defines VERSION, OUTFILE, ICON,
; SIZE_KB and NSH, the folder of install.nsh and uninstall.nsh, which name
; every file of the portable folder once to install and once to remove.
Unicode true
; 64-bit, like the program (and Debian's wine64 runs 64-bit installers only).
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define PRODUCT "重回帰分析A"
!define PUBLISHER "KVT"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\mra"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\mra"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=1041 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "GNU General Public License version 3 or later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\mra.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\お読みください.txt"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Function .onInit
  SetShellVarContext current
FunctionEnd

; $0 = "size:time" of $3, empty when it cannot be read.
!macro SAMPLE_STAMP_OF un
Function ${un}SampleStampOf
  ClearErrors
  StrCpy $0 ""
  GetFileTime $3 $4 $5
  IfErrors stamp_done
  FileOpen $6 $3 r
  IfErrors stamp_done
  FileSeek $6 0 END $7
  FileClose $6
  StrCpy $0 "$7:$4:$5"
  stamp_done:
FunctionEnd
!macroend
!insertmacro SAMPLE_STAMP_OF ""
!insertmacro SAMPLE_STAMP_OF "un."

Function SampleStamp
  StrCpy $3 "$DOCUMENTS\sample.csv"
  Call SampleStampOf
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section
  !include "${NSH}\install.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut's working folder is the output folder: the program's own.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\mra.exe" "" "$INSTDIR\mra.exe" 0
  ; The sample where Explorer shows it (the program folder is under the
  ; hidden AppData), unless the user already has a file of that name there.
  ; Its size and time stamp let the uninstaller tell whether it is still ours.
  IfFileExists "$DOCUMENTS\sample.csv" sample_done
  ClearErrors
  CopyFiles /SILENT "$INSTDIR\sample.csv" "$DOCUMENTS\sample.csv"
  IfErrors sample_done
  Call SampleStamp
  WriteRegStr HKCU "${UNINSTALL_KEY}" "SampleCopy" "$DOCUMENTS\sample.csv"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "SampleStamp" "$0"
  sample_done:
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mra.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; The copy of the sample goes only as it was installed: a changed one is
  ; the user's now.
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "SampleCopy"
  ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "SampleStamp"
  StrCmp $1 "" sample_kept
  StrCpy $3 $1
  Call un.SampleStampOf
  StrCmp $0 $2 0 sample_kept
  Delete $1
  sample_kept:
  !include "${NSH}\uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: what the user put there stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
