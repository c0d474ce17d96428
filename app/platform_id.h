// Platform identification: the device family and the platform code made from it and the
// operating-system major version.
#pragma once

// PlatformFamily: 0 any other device, 1 Smartphone, 2 Pocket PC.
int ReadPlatformFamily();

// PlatformCode: 21, 31, 51 (Smartphone, OS 3, 4, 5), 32, 52 (Pocket PC, OS 4, 5), 0 otherwise.
int ReadPlatformCode();
