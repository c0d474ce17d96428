// Ids of the shell test's resources, shared by its script and its code.
#pragma once

#define IDD_SCREEN 100
#define IDR_SCREEN 200
#define IDR_NO_BAR 201
#define IDC_EDIT 1001
#define IDC_LIST 1002
#define IDM_DONE 300
#define IDM_MENU 301
#define IDM_FIRST 310
#define IDM_GRAYED 311
#define IDM_LAST 312
#define IDS_DONE 400
#define IDS_MENU 401
