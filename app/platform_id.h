// Platform identification: the device family and the platform code made from it and the
// operating-system major version.
#pragma once

// PlatformFamily: 0 any other device, 1 Smartphone, 2 Pocket PC.
int ReadPlatformFamily();

// PlatformCode (accounting/platform_code.h): Smartphone OS 3, 4, 5 or Pocket PC OS 4, 5;
// kPlatformCodeUnknown for any other device. Start-up stores it in `platformCode`.
int ReadPlatformCode();
