// Read by the include path tests (CMakeLists.txt beside it): a source that asks for the
// platform's public headers and then for one of the device's internal ones.
#include "windows.h"
// Keep apart: the public headers first.
#include "device/root.h"

int main() {
    return device::Root().empty() ? 1 : 0;
}
