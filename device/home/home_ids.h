// Ids of the home screen's resources and controls, shared by its script and its code.
#pragma once

#define IDR_HOME 100
#define IDM_MESSAGES 200
#define IDS_MESSAGES 300
#define IDC_CLOCK 1001
#define IDC_DATE 1002
#define IDC_UNREAD 1003
#define IDC_PROGRAMS 1004
