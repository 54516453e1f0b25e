; The Windows installer, quorvin-<version>-setup.exe (NSIS, `cmake --build <build> --target
; quorvin_setup`). A per-user install without administrator rights into
; %LOCALAPPDATA%\Programs\Quorvin, a folder of the user's own, so the settings file
; quarvin.INI sits beside quarvin.exe. The build gives, in the file QUORVIN_DEFINES, the
; version, the publisher, the file lists (the zip's, from the same install rules) and the
; daily fetch's task in UTF-16 with the install folder and the user's SID left open.
;
; Silent use:  setup.exe /S [/NODAILYTASK] [/D=<folder>]
;              uninstall.exe /S [/REMOVESETTINGS]
; /NODAILYTASK leaves the daily fetch out; /REMOVESETTINGS removes the settings file too
; (「設定ファイルも削除する」).

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "${QUORVIN_DEFINES}"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "nsDialogs.nsh"
!include "Sections.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvin"
; The task's definition beside the program, with the real folder: the installer
; registers it, and 環境設定 registers it again when the user turns the daily fetch on.
!define TASK_FILE "quorvin-daily-fetch.xml"

Name "Quorvin"
OutFile "${QUORVIN_SETUP_EXE}"
InstallDir "$LOCALAPPDATA\Programs\Quorvin"
; An install over an older version goes where that one is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Quorvin ${QUORVIN_VERSION}"
ShowInstDetails show
ShowUninstDetails show

Var UserSid
Var TaskName
Var RemoveSettings
Var RemoveSettingsBox

!ifdef QUORVIN_ICON
!define MUI_ICON "${QUORVIN_ICON}"
!define MUI_UNICON "${QUORVIN_ICON}"
!endif
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\quarvin.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Quorvin を起動する"
!insertmacro MUI_PAGE_FINISH

UninstPage custom un.OptionsPage un.OptionsLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

; The version information of the setup program, from the program's version data.
VIProductVersion "${QUORVIN_VI_VERSION}"
VIFileVersion "${QUORVIN_VI_VERSION}"
!insertmacro QUORVIN_VERSION_KEYS ${LANG_JAPANESE}

; The user's SID ("S-1-5-21-..."), into $UserSid; empty when it cannot be had. The task's
; name carries it: task names are the machine's, and a user without administrator rights
; can register tasks only in the scheduler's root folder.
!macro QUORVIN_USER_SID_FUNCTION un
Function ${un}UserSid
    StrCpy $UserSid ""
    ; TOKEN_QUERY on the process's own token; TokenUser is class 1.
    System::Call "advapi32::OpenProcessToken(p -1, i 0x0008, *p .r1) i .r0"
    ${If} $0 == 0
        Return
    ${EndIf}
    System::Call "advapi32::GetTokenInformation(p r1, i 1, p 0, i 0, *i .r2)"
    System::Alloc $2
    Pop $3
    System::Call "advapi32::GetTokenInformation(p r1, i 1, p r3, i r2, *i .r2) i .r0"
    ${If} $0 != 0
        ; TOKEN_USER begins with the pointer to the SID.
        System::Call "*$3(p .r4)"
        System::Call "advapi32::ConvertSidToStringSidW(p r4, *p .r5) i .r0"
        ${If} $0 != 0
            System::Call "kernel32::lstrcpynW(w .r6, p r5, i ${NSIS_MAX_STRLEN})"
            System::Call "kernel32::LocalFree(p r5)"
            StrCpy $UserSid $6
        ${EndIf}
    ${EndIf}
    System::Free $3
    System::Call "kernel32::CloseHandle(p r1)"
FunctionEnd
!macroend
!insertmacro QUORVIN_USER_SID_FUNCTION ""
!insertmacro QUORVIN_USER_SID_FUNCTION "un."

Section "Quorvin（必須）" SecProgram
    SectionIn RO
    ; An older version goes first, by its own uninstaller, which keeps the settings file;
    ; so no file that this version no longer has stays behind.
    ${If} ${FileExists} "$INSTDIR\uninstall.exe"
        DetailPrint "以前のバージョンを削除しています..."
        ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
        Delete "$INSTDIR\uninstall.exe"
    ${EndIf}

    !include "${QUORVIN_INSTALL_FILES}"
    SetOutPath "$INSTDIR"
    Call WriteTaskFile
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\Quorvin.lnk" "$INSTDIR\quarvin.exe" "" \
        "$INSTDIR\quarvin.exe" 0 SW_SHOWNORMAL "" "Quorvin"

    ; 設定 > アプリ: the uninstall entry.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quorvin"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${QUORVIN_VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${QUORVIN_PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quarvin.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${QUORVIN_SIZE_KB}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "毎日自動で取得する" SecDaily
    DetailPrint "毎日の取得をタスク スケジューラに登録しています..."
    nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Create /TN "$TaskName" /XML "$INSTDIR\${TASK_FILE}" /F'
    Pop $0
    ${If} $0 != 0
        MessageBox MB_ICONEXCLAMATION|MB_OK "毎日の自動取得をタスク スケジューラに登録できませんでした（$0）。$\r$\nQuorvin の環境設定から、もう一度登録できます。" /SD IDOK
    ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Quorvin のプログラムとスタート メニューの項目です。"
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDaily} "${QUORVIN_TASK_TIMES}、まだ取得していないデータを取得します（quarvinc.exe fetch --catch-up --notify）。ログオン中だけ実行し、止まっていた間の分は次に起動したときに取得します。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    Call UserSid
    StrCpy $TaskName "QuorvinDailyFetch-$UserSid"
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/NODAILYTASK" $R1
    ${IfNot} ${Errors}
    ${OrIf} $UserSid == ""
        !insertmacro UnselectSection ${SecDaily}
    ${Else}
        ; Over an installed version the box shows whether the daily fetch is on, so an
        ; update keeps the user's choice.
        ReadRegStr $R2 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
        ${If} $R2 != ""
            nsExec::Exec '"$SYSDIR\schtasks.exe" /Query /TN "$TaskName"'
            Pop $R3
            ${If} $R3 != 0
                !insertmacro UnselectSection ${SecDaily}
            ${EndIf}
        ${EndIf}
    ${EndIf}
FunctionEnd

; Writes the task's definition beside the program from the build's, with the install
; folder (as XML text: "&" becomes "&amp;") and the user's SID put in; UTF-16 as it came.
Function WriteTaskFile
    InitPluginsDir
    File "/oname=$PLUGINSDIR\${TASK_FILE}" "${QUORVIN_TASK_XML}"
    ${WordReplace} "$INSTDIR" "&" "&amp;" "+" $R2
    ClearErrors
    FileOpen $R0 "$PLUGINSDIR\${TASK_FILE}" r
    FileOpen $R1 "$INSTDIR\${TASK_FILE}" w
    ${If} ${Errors}
        DetailPrint "$INSTDIR\${TASK_FILE} を書けませんでした"
        FileClose $R0
        Return
    ${EndIf}
    ; Past the byte-order mark, which the copy gets anew.
    FileSeek $R0 2 SET
    FileWriteWord $R1 0xFEFF
    ${Do}
        ClearErrors
        FileReadUTF16LE $R0 $R3
        ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
        ${WordReplace} $R3 "{{INSTDIR}}" $R2 "+" $R3
        ${WordReplace} $R3 "{{USERSID}}" $UserSid "+" $R3
        FileWriteUTF16LE $R1 $R3
    ${Loop}
    FileClose $R0
    FileClose $R1
FunctionEnd

Function un.onInit
    Call un.UserSid
    StrCpy $TaskName "QuorvinDailyFetch-$UserSid"
    StrCpy $RemoveSettings 0
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/REMOVESETTINGS" $R1
    ${IfNot} ${Errors}
        StrCpy $RemoveSettings 1
    ${EndIf}
FunctionEnd

; What the uninstall removes and keeps, and the choice to remove the settings file too.
Function un.OptionsPage
    !insertmacro MUI_HEADER_TEXT "Quorvin のアンインストール" "削除するものを確かめてください。"
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 40u "$INSTDIR から Quorvin のプログラム、スタート メニューの項目、毎日の自動取得のタスクを削除します。$\r$\n取得したデータ、保存先のフォルダー、取得の履歴は削除しません。"
    Pop $0
    ${NSD_CreateCheckbox} 0 48u 100% 12u "設定ファイルも削除する"
    Pop $RemoveSettingsBox
    ${If} $RemoveSettings == 1
        ${NSD_Check} $RemoveSettingsBox
    ${EndIf}
    ${NSD_CreateLabel} 12u 62u -12u 24u "$INSTDIR\quarvin.INI（接続先、会員番号、パスワード、アイテムの一覧）"
    Pop $0
    GetDlgItem $0 $HWNDPARENT 1
    SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^UninstallBtn)"
    nsDialogs::Show
FunctionEnd

Function un.OptionsLeave
    ${NSD_GetState} $RemoveSettingsBox $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $RemoveSettings 1
    ${Else}
        StrCpy $RemoveSettings 0
    ${EndIf}
FunctionEnd

Section "Uninstall"
    ; The daily fetch first, so it never starts a program that is going away.
    nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Delete /TN "$TaskName" /F'
    Pop $0
    ; The program's own files only: the save folder may be this folder.
    !include "${QUORVIN_UNINSTALL_FILES}"
    Delete "$INSTDIR\${TASK_FILE}"
    ${If} $RemoveSettings == 1
        Delete "$INSTDIR\quarvin.INI"
    ${EndIf}
    Delete "$SMPROGRAMS\Quorvin.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    Delete "$INSTDIR\uninstall.exe"
    ; Only when nothing else is left in it.
    RMDir "$INSTDIR"
SectionEnd
