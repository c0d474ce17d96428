// The numbers of the program's resources, controls, commands and strings, shared by
// quorvel.rc and the screens. Only #defines, so the resource compiler reads it too.
#pragma once

// Dialog templates.
#define IDD_MAIN 105
#define IDD_OPTIONS 107
#define IDD_ABOUT 108
#define IDD_RECEIVER 141
#define IDD_TIME_CHANGE 142

// Menus, each with a soft-key bar resource of the same number.
#define IDR_MAIN_MENU 106
#define IDR_OPTIONS_MENU 109
#define IDR_ABOUT_MENU 110
#define IDR_TIME_CHANGE_MENU 143

// Pictures.
#define IDI_PROGRAM 114
#define IDB_SEPARATOR 121
#define IDB_DELETED_LARGE 123
#define IDB_DELETED_SMALL 124
#define IDB_DRAFTS_LARGE 125
#define IDB_DRAFTS_SMALL 126
#define IDB_INBOX_LARGE 127
#define IDB_INBOX_SMALL 128
#define IDB_OUTBOX_LARGE 129
#define IDB_OUTBOX_SMALL 130
#define IDB_SENT_LARGE 131
#define IDB_SENT_SMALL 132

// Main window controls.
#define IDC_DAY 1010
#define IDC_MONTH 1011
#define IDC_NEXT_BILLING_DATE 1012
#define IDC_LAST_MONTH 1013
#define IDC_LIFETIME 1014
#define IDC_INBOX 1015
#define IDC_DRAFTS 1016
#define IDC_OUTBOX 1017
#define IDC_DELETED_ITEMS 1018
#define IDC_SENT_ITEMS 1019
#define IDC_USAGE_BAR 1021
#define IDC_TITLE 1024
#define IDC_FOLDERS_HEADING 1025
#define IDC_OUTBOX_ICON_SMALL 1038
#define IDC_SEPARATOR_TOP 1039
#define IDC_SEPARATOR_FOLDERS 1040
#define IDC_INBOX_ICON_SMALL 1041
#define IDC_DRAFTS_ICON_SMALL 1042
#define IDC_DELETED_ITEMS_ICON_SMALL 1043
#define IDC_SENT_ITEMS_ICON_SMALL 1044
#define IDC_INBOX_ICON_LARGE 1045
#define IDC_DRAFTS_ICON_LARGE 1046
#define IDC_OUTBOX_ICON_LARGE 1047
#define IDC_DELETED_ITEMS_ICON_LARGE 1048
#define IDC_SENT_ITEMS_ICON_LARGE 1049

// Options dialog controls.
#define IDC_BILLING_DAY 1003
#define IDC_ALLOWANCE 1008
#define IDC_BILLING_DATE_LABEL 1022
#define IDC_ALLOWANCE_LABEL 1023
#define IDC_BILLING_DAY_UPDOWN 1026
#define IDC_MESSAGES_LABEL 1037

// Time change and About dialog controls.
#define IDC_DISCLAIMER 1029
#define IDC_PROGRAM_ICON 1035
#define IDC_HEADING 1036
#define IDC_DATE_PICKER 1056
#define IDC_TIME_PICKER 1057
#define IDC_EXPLANATION 1058
#define IDC_DATE_LABEL 1059
#define IDC_TIME_LABEL 1060

// Menu commands.
#define IDM_DONE 40013
#define IDM_MENU 40014
#define IDM_RESET_COUNTER 40017
#define IDM_OPTIONS 40018
#define IDM_ABOUT 40019
#define IDM_OPTIONS_OK 40020
#define IDM_OPTIONS_CANCEL 40023
#define IDM_ABOUT_OK 40029
#define IDM_UPDATE_TIME 40041
#define IDM_TIME_CHANGE_CANCEL 40044
#define IDM_EXIT 40055
#define IDM_CLEAR_MESSAGES 40056
#define IDM_NEW_MESSAGE 40057

// Strings: the soft-key texts carry the number of their command; two questions.
#define IDS_DONE 40013
#define IDS_MENU 40014
#define IDS_OK 40020
#define IDS_CANCEL 40023
#define IDS_ABOUT_OK 40029
#define IDS_BILLING_DAY_WARNING 40034
#define IDS_RESET_QUESTION 40039
#define IDS_UPDATE 40041
#define IDS_TIME_CHANGE_CANCEL 40044
