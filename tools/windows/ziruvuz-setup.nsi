; The setup program of Interfaz ZIRUVUZ: installs the program folder, Start-menu entries (the
; program, the operator's manual, the uninstaller), the start at log-on or the Windows service
; ZIRUVUZ, the Windows Firewall rule "Interfaz ZIRUVUZ" for the program, the event source of its
; Application log entries and an uninstaller in Apps. An upgrade over an existing folder replaces
; only the program's own files (ziruvuz.ini.sample among them): BASES, ziruvuz.ini, ADS.DEF,
; ziruvuz.stats, ziruvuz.log and whatever else the site keeps there stay as they are, and so does
; an existing firewall rule with the scope the site gave it.
;
; makensis -DSTAGING=<folder with the program files> -DOUTFILE=<setup.exe> -DVERSION=<x.y.z>
;
; Silent use:  ziruvuz-setup.exe /S [/SERVICE | /LOGON] [/NOFIREWALL] [/D=C:\path]
;              (an upgrade keeps the way the interface starts unless /SERVICE or /LOGON says)
;              (/NOFIREWALL: no netsh command at all, the firewall is left as it is)
;              uninstall.exe /S   (keeps the site's files)
; What the setup program ran, and what each command answered, goes to setup.log in the folder.

Unicode true
Target amd64-unicode
!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh
!include StrFunc.nsh
${StrStr}
${StrRep}

!define PRODUCT "Interfaz ZIRUVUZ"
!define SERVICE "ZIRUVUZ"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZIRUVUZ"
!define EVENT_SOURCE_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\${PRODUCT}"
!define SERVICE_KEY "SYSTEM\CurrentControlSet\Services\${SERVICE}"
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"
!define STARTUP_LINK "$SMSTARTUP\${PRODUCT}.lnk"
; The manual gives this name: technicians look the rule up by it.
!define FIREWALL_RULE "${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; A folder the interface may write to (its tables, settings and counters live beside it).
InstallDir "C:\TARVISEN\ZIRUVUZ"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

Var StartMode       ; "logon" or "service"
Var Firewall        ; 1: make the firewall rule when there is none; 0: leave the firewall alone
Var WasRunning      ; 1: the service ran before this setup stopped it
Var LogonRadio
Var ServiceRadio
Var FirewallCheck

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
Page custom StartPageShow StartPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\MANUAL.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the operator's manual (MANUAL.txt)"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Runs a command line, shows it and its answer, and appends both to setup.log. Leaves the exit
; code in $0.
!macro RunLogged COMMAND
  DetailPrint `${COMMAND}`
  nsExec::ExecToStack `${COMMAND}`
  Pop $0
  Pop $1
  DetailPrint "  -> $0 $1"
  FileOpen $2 "$INSTDIR\setup.log" a
  FileSeek $2 0 END
  FileWrite $2 `${COMMAND}$\r$\n  -> $0 $1$\r$\n`
  FileClose $2
!macroend
!define RunLogged "!insertmacro RunLogged"

!macro ServiceExists RESULT
  ClearErrors
  ReadRegStr ${RESULT} HKLM "${SERVICE_KEY}" "ImagePath"
!macroend

Function .onInit
  SetRegView 64
  SetShellVarContext all
  StrCpy $Firewall 1
  ; An upgrade keeps the way the interface starts.
  !insertmacro ServiceExists $0
  ${If} $0 != ""
    StrCpy $StartMode service
  ${Else}
    StrCpy $StartMode logon
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/SERVICE" $R1
  ${IfNot} ${Errors}
    StrCpy $StartMode service
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/LOGON" $R1
  ${IfNot} ${Errors}
    StrCpy $StartMode logon
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/NOFIREWALL" $R1
  ${IfNot} ${Errors}
    StrCpy $Firewall 0
  ${EndIf}
FunctionEnd

Function StartPageShow
  !insertmacro MUI_HEADER_TEXT "How the interface starts" \
      "It must run whenever the platform may send requests."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 0 100% 12u "Start at log-on of a user who stays logged on"
  Pop $LogonRadio
  ${NSD_CreateLabel} 12u 13u -12u 20u \
      "The program runs in that user's session, minimised with its server window."
  Pop $0
  ${NSD_CreateRadioButton} 0 38u 100% 12u "Run as the Windows service $\"${PRODUCT}$\""
  Pop $ServiceRadio
  ${NSD_CreateLabel} 12u 51u -12u 30u \
      "Starts with Windows without anybody logged on, headless, and is started again when it \
ends unexpectedly. Its messages go to the Application event log."
  Pop $0
  ${NSD_CreateCheckbox} 0 90u 100% 12u \
      "Allow the program through Windows Firewall (rule $\"${FIREWALL_RULE}$\"; kept if it exists)"
  Pop $FirewallCheck
  ${If} $StartMode == service
    ${NSD_Check} $ServiceRadio
  ${Else}
    ${NSD_Check} $LogonRadio
  ${EndIf}
  ${If} $Firewall == 1
    ${NSD_Check} $FirewallCheck
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function StartPageLeave
  ${NSD_GetState} $ServiceRadio $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $StartMode service
  ${Else}
    StrCpy $StartMode logon
  ${EndIf}
  ${NSD_GetState} $FirewallCheck $Firewall
  ${If} $Firewall == ${BST_CHECKED}
    StrCpy $Firewall 1
  ${Else}
    StrCpy $Firewall 0
  ${EndIf}
FunctionEnd

; Stops the service when it runs (an upgrade replaces its program). $WasRunning tells.
Function StopService
  StrCpy $WasRunning 0
  !insertmacro ServiceExists $0
  ${If} $0 != ""
    ; net stop waits until the service has closed its tables; it fails when none ran.
    ${RunLogged} '"$SYSDIR\net.exe" stop ${SERVICE}'
    ${If} $0 == 0
      StrCpy $WasRunning 1
    ${EndIf}
  ${EndIf}
FunctionEnd

; A program started at log-on holds its files: ask for it to be closed, never pull its tables
; away. A silent setup gives up instead.
Function WaitUntilProgramClosed
  ${DoWhile} ${FileExists} "$INSTDIR\ziruvuz.exe"
    ClearErrors
    FileOpen $0 "$INSTDIR\ziruvuz.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${PRODUCT} is running from $INSTDIR. End it (close its main window and answer OK), \
then choose Retry." \
        /SD IDCANCEL IDRETRY retry
    SetErrorLevel 5
    Abort "${PRODUCT} is running: nothing was changed."
    retry:
  ${Loop}
FunctionEnd

Function InstallService
  !insertmacro ServiceExists $0
  ${If} $0 == ""
    ${RunLogged} '"$SYSDIR\sc.exe" create ${SERVICE} binPath= "\"$INSTDIR\ziruvuz.exe\"" \
        DisplayName= "${PRODUCT}"'
  ${EndIf}
  ; The registry, not sc config, for what every Windows (and Wine) takes the same way: the
  ; program's place, automatic start, delayed until the network and the file servers are up.
  WriteRegExpandStr HKLM "${SERVICE_KEY}" "ImagePath" '"$INSTDIR\ziruvuz.exe"'
  WriteRegDWORD HKLM "${SERVICE_KEY}" "Start" 2
  WriteRegDWORD HKLM "${SERVICE_KEY}" "DelayedAutostart" 1
  WriteRegStr HKLM "${SERVICE_KEY}" "Description" \
      "Answers the guest-services platform over TCP from the hotel's tables."
  ; Started again 1 minute after an unexpected end, twice, then every 5 minutes; a day without
  ; failures resets the count. The flag applies them to an end with an error code too (a start
  ; that failed, for example a file server not reachable yet).
  ${RunLogged} '"$SYSDIR\sc.exe" failure ${SERVICE} reset= 86400 \
      actions= restart/60000/restart/60000/restart/300000'
  ${RunLogged} '"$SYSDIR\sc.exe" failureflag ${SERVICE} 1'
FunctionEnd

; The start at log-on replaces the service (StopService has stopped it).
Function RemoveService
  ${RunLogged} '"$SYSDIR\sc.exe" delete ${SERVICE}'
FunctionEnd

; The inbound rule for ziruvuz.exe, made once: its remote addresses are those of AllowFrom in an
; existing ziruvuz.ini (blanks taken out, as netsh wants the list), else any. A rule that exists
; is kept as it is, so a scope narrowed by hand survives every upgrade. netsh answers 0 for a
; "show rule" that finds nothing on some systems (Wine): the rule exists when its name comes back.
Function FirewallRule
  ${RunLogged} '"$SYSDIR\netsh.exe" advfirewall firewall show rule name="${FIREWALL_RULE}"'
  ${StrStr} $3 $1 "${FIREWALL_RULE}"
  ${If} $0 == 0
  ${AndIf} $3 != ""
    DetailPrint "The firewall rule $\"${FIREWALL_RULE}$\" exists: kept as it is"
    Return
  ${EndIf}
  ClearErrors
  ReadINIStr $3 "$INSTDIR\ziruvuz.ini" "Exchange" "AllowFrom"
  ${StrRep} $3 $3 " " ""
  ${StrRep} $3 $3 "$\t" ""
  ${If} $3 == ""
    StrCpy $3 any
  ${EndIf}
  ${RunLogged} '"$SYSDIR\netsh.exe" advfirewall firewall add rule name="${FIREWALL_RULE}" dir=in \
      action=allow program="$INSTDIR\ziruvuz.exe" protocol=TCP remoteip=$3 enable=yes profile=any'
FunctionEnd

Section "Program"
  SetRegView 64
  SetShellVarContext all
  CreateDirectory "$INSTDIR"
  FileOpen $2 "$INSTDIR\setup.log" a
  FileSeek $2 0 END
  FileWrite $2 "== ${PRODUCT} ${VERSION} into $INSTDIR, start: $StartMode, firewall: $Firewall$\r$\n"
  FileClose $2
  Call StopService
  Call WaitUntilProgramClosed

  SetOutPath "$INSTDIR"
  File "${STAGING}/ziruvuz.exe"
  File "${STAGING}/csc32.dll"
  File "${STAGING}/see32mt.dll"
  File "${STAGING}/xbtool.exe"
  File "${STAGING}/ziruvuz-client.exe"
  File "${STAGING}/MANUAL.txt"
  ; Every setting with its default; the site's own ziruvuz.ini is never written here.
  File "${STAGING}/ziruvuz.ini.sample"
  ; The manual of earlier versions, which MANUAL.txt replaces.
  Delete "$INSTDIR\INSTALL.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\${PRODUCT}.lnk" "$INSTDIR\ziruvuz.exe"
  Delete "${MENU_FOLDER}\INSTALL.txt.lnk"
  CreateShortcut "${MENU_FOLDER}\Operator's manual.lnk" "$INSTDIR\MANUAL.txt"
  CreateShortcut "${MENU_FOLDER}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

  ; The program's entries in the Application log, with their texts from the program itself.
  WriteRegExpandStr HKLM "${EVENT_SOURCE_KEY}" "EventMessageFile" "$INSTDIR\ziruvuz.exe"
  WriteRegDWORD HKLM "${EVENT_SOURCE_KEY}" "TypesSupported" 7

  ${If} $StartMode == service
    Delete "${STARTUP_LINK}"
    Call InstallService
  ${Else}
    !insertmacro ServiceExists $0
    ${If} $0 != ""
      Call RemoveService
    ${EndIf}
    StrCpy $WasRunning 0
    ; The working folder is the program folder (SetOutPath above).
    CreateShortcut "${STARTUP_LINK}" "$INSTDIR\ziruvuz.exe" "" "" 0 SW_SHOWMINIMIZED
  ${EndIf}

  ${If} $Firewall == 1
    Call FirewallRule
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "TARVISEN"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ziruvuz.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; A service that ran before the upgrade runs again; a new one starts once it has tables.
  ${If} $StartMode == service
    ${If} $WasRunning == 1
    ${OrIf} ${FileExists} "$INSTDIR\BASES\*.*"
    ${OrIf} ${FileExists} "$INSTDIR\ADS.DEF"
      ${RunLogged} '"$SYSDIR\net.exe" start ${SERVICE}'
    ${EndIf}
  ${EndIf}
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  !insertmacro ServiceExists $0
  ${If} $0 != ""
    ${RunLogged} '"$SYSDIR\net.exe" stop ${SERVICE}'
    ${RunLogged} '"$SYSDIR\sc.exe" delete ${SERVICE}'
  ${EndIf}
  ${RunLogged} '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${FIREWALL_RULE}"'
  Delete "${STARTUP_LINK}"
  RMDir /r "${MENU_FOLDER}"
  DeleteRegKey HKLM "${EVENT_SOURCE_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  Delete "$INSTDIR\ziruvuz.exe"
  Delete "$INSTDIR\csc32.dll"
  Delete "$INSTDIR\see32mt.dll"
  Delete "$INSTDIR\xbtool.exe"
  Delete "$INSTDIR\ziruvuz-client.exe"
  Delete "$INSTDIR\MANUAL.txt"
  Delete "$INSTDIR\ziruvuz.ini.sample"
  Delete "$INSTDIR\setup.log"
  Delete "$INSTDIR\uninstall.exe"
  ; The site's tables, settings and counters stay unless the person says otherwise; a silent
  ; uninstall keeps them.
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
      "Also delete everything else in $INSTDIR (the tables in BASES, ziruvuz.ini, ADS.DEF, \
ziruvuz.stats, ziruvuz.log)?" /SD IDNO IDYES purge
  RMDir "$INSTDIR"
  Goto done
  purge:
  RMDir /r "$INSTDIR"
  done:
SectionEnd
