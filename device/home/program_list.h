// The programs the home screen offers: the SMS application, then every .exe under
// \Program Files\ (in name order), each with the name shown for it.
#pragma once

#include <string>
#include <vector>

struct HomeProgram {
    std::u16string name;  // the file name without .exe
    std::u16string path;  // the device path started with CreateProcessW
};

std::vector<HomeProgram> ListPrograms();
