; The installer of 青灯墨伴: per user, without administrator rights, into a folder the author can
; write, because the program keeps the library (书籍, 配置, 备份) beside itself.
; scripts/package.sh defines VERSION, VERSION_QUAD, SOURCE (the folder with moban.exe, 帮助.mht
; and 使用说明.txt), ICON, SIZE_KB and OUTFILE.
; A 64-bit installer for a 64-bit program: it runs where moban.exe runs (and under wine64 alone).
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh

!define PRODUCT "青灯墨伴"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QingDengMoBan"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; An upgrade goes where the earlier install put the program, and so finds its library.
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "LegalCopyright" "青灯"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_DIRECTORYPAGE_TEXT_TOP "青灯墨伴把你的书籍、配置和备份保存在程序所在的文件夹里，请选一个你能写入的文件夹（不要选 Program Files）。$\r$\n升级时请选原来的文件夹，书库会原样保留。"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\moban.exe"
!define MUI_FINISHPAGE_RUN_TEXT "现在运行青灯墨伴"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "将卸载青灯墨伴的程序文件。书籍、配置、备份三个文件夹和你放在这个文件夹里的其他文件都会保留，不会删除。"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

; Sets the error flag while moban.exe in $INSTDIR is running and the author chose not to close it.
; Windows refuses to open a running program's file for writing; the file itself is not changed.
!macro DEFINE_CHECK_NOT_RUNNING un
Function ${un}CheckNotRunning
  retry:
  ClearErrors
  IfFileExists "$INSTDIR\moban.exe" 0 done
  FileOpen $0 "$INSTDIR\moban.exe" a
  IfErrors busy
  FileClose $0
  Goto done
  busy:
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "青灯墨伴正在运行（$INSTDIR）。$\r$\n请先关闭它（也看看屏幕右下角的托盘），再点“重试”。" /SD IDCANCEL IDRETRY retry
  SetErrors
  done:
FunctionEnd
!macroend
!insertmacro DEFINE_CHECK_NOT_RUNNING ""
!insertmacro DEFINE_CHECK_NOT_RUNNING "un."

Function .onInit
  Call CheckNotRunning
  IfErrors 0 +2
  Abort
FunctionEnd

Function DirectoryLeave
  Call CheckNotRunning
  IfErrors 0 +2
  Abort
FunctionEnd

Section "青灯墨伴（必需）" SectionProgram
  SectionIn RO
  ; The program may have been started since the directory page.
  Call CheckNotRunning
  IfErrors 0 +2
  Abort "青灯墨伴正在运行，没有安装。"
  ; Only the program's own files: the library beside it is never touched.
  SetOutPath "$INSTDIR"
  File "${SOURCE}\moban.exe"
  File "${SOURCE}\帮助.mht"
  File "${SOURCE}\使用说明.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\moban.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\moban.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "青灯"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "桌面快捷方式" SectionDesktop
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\moban.exe"
SectionEnd

Function un.onInit
  Call un.CheckNotRunning
  IfErrors 0 +2
  Abort
FunctionEnd

Section "Uninstall"
  ; What the installer put here, and nothing else: 书籍, 配置, 备份 and the author's own files stay.
  Delete "$INSTDIR\moban.exe"
  Delete "$INSTDIR\帮助.mht"
  Delete "$INSTDIR\使用说明.txt"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Removed only when empty, that is when no library was ever made here.
  RMDir "$INSTDIR"
  IfFileExists "$INSTDIR\*.*" 0 +2
  MessageBox MB_OK|MB_ICONINFORMATION "青灯墨伴已卸载。$\r$\n你的书籍、配置和备份没有删除，仍在：$\r$\n$INSTDIR" /SD IDOK
SectionEnd
