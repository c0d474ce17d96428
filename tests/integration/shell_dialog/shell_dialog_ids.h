// Ids of the shell dialog's resources, shared by its script and its code.
#pragma once

#define IDD_SHELL_DIALOG 100
#define IDR_SHELL_DIALOG 200
#define IDC_DAY 1003
#define IDC_PROGRESS 1021
#define IDC_DATE 1056
#define IDC_TIME 1057
#define IDC_REPORT 1090
#define IDC_DAY_LABEL 1091
#define IDC_PROGRESS_LABEL 1092
#define IDC_DATE_LABEL 1093
#define IDC_TIME_LABEL 1094
#define IDC_SPINNER 1026
#define IDM_STEP 300
#define IDM_MENU 301
#define IDM_RESET 310
#define IDM_GRAYED 311
#define IDM_EXIT 312
#define IDM_HOME 313
#define IDS_STEP 400
#define IDS_MENU 401
