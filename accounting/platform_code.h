// PlatformCode: the device generation the program runs on, named once for every layer. The
// application shell works it out at start-up (app/platform_id.h) and sets `platformCode`
// before it starts message store access; the layers below read the value here and never reach
// up into the shell.
#pragma once

enum : int {
    kPlatformCodeUnknown = 0,
    kPlatformCodeSmartphone3 = 21,  // Smartphone, OS 3: store ".DEFAULT", texts in the body
    kPlatformCodeSmartphone4 = 31,
    kPlatformCodeSmartphone5 = 51,
    kPlatformCodePocketPc4 = 32,  // Pocket PC, OS 4: texts in the body
    kPlatformCodePocketPc5 = 52,
};

// The process's platform code, kPlatformCodeUnknown until start-up sets it.
extern int platformCode;
