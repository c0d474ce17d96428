// The count of live store objects, for tests that prove nothing leaks.
#include "device/message_store.h"
#include "mapi_object.h"

namespace cemapi {

std::atomic<long>& LiveObjectCounter() {
    static std::atomic<long> counter{0};
    return counter;
}

}  // namespace cemapi

namespace device {
long LiveMapiObjects() {
    return cemapi::LiveObjectCounter().load(std::memory_order_relaxed);
}
}  // namespace device
