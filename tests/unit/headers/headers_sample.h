// The ids of headers_sample.rc, shared by the script and its test.
#pragma once

#define IDD_SAMPLE 105
#define IDR_SOFTKEYS 106
#define IDC_BAR 1021
#define IDC_SPIN 1022
#define IDC_TIME 1023
#define IDM_DONE 40001
#define IDS_DONE 200
