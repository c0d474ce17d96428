// Ids of the SMS application's resources and controls, shared by its script and its code.
#pragma once

// Screens: dialog templates, their menus and soft-key bars.
#define IDD_LIST 100
#define IDD_READER 101
#define IDD_COMPOSER 102
#define IDR_LIST 110
#define IDR_READER 111
#define IDR_COMPOSER 112

// Commands.
#define IDM_NEW 200
#define IDM_MENU 201
#define IDM_REPLY 202
#define IDM_DELETE 203
#define IDM_MOVE_TO_DRAFTS 204
#define IDM_SEND_DRAFT 205
#define IDM_EMPTY_DELETED 206
#define IDM_DONE 207
#define IDM_SEND 210
#define IDM_SAVE_DRAFT 211
#define IDM_ADD_RECIPIENT 212
#define IDM_CANCEL 213

// Strings.
#define IDS_NEW 300
#define IDS_MENU 301
#define IDS_REPLY 302
#define IDS_SEND 303

// Controls.
#define IDC_FOLDER 1001
#define IDC_MESSAGES 1002
#define IDC_PARTY_LABEL 1010
#define IDC_PARTY 1011
#define IDC_TIME 1012
#define IDC_TEXT 1013
#define IDC_TO_LABEL 1020
#define IDC_TO 1021
#define IDC_BODY_LABEL 1022
#define IDC_BODY 1023

// The message list control's class, and what it tells its parent (WM_COMMAND codes).
#define TMAIL_LIST_CLASS "TMailList"
#define TMAIL_LIST_CLASSW u"TMailList"
#define LIST_PREVIOUS_FOLDER 1
#define LIST_NEXT_FOLDER 2
