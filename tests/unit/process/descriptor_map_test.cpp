// The descriptor map of the process caches: every descriptor it lets go of is closed, and none
// that it holds.
#include "descriptor_map.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Tests who owns a descriptor by asking the kernel whether its number is still open after the map
// has added, replaced, dropped or cleared it. Each test opens all its descriptors first: a closed
// number can be given out again by the next open, and would then look as if it had never been
// closed.
bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

int OpenOne() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

using Map = kernel::proc::DescriptorMap<int, 3>;

TEST(DescriptorMap, AddingForAHeldKeyClosesTheOldDescriptor) {
    Map map;
    const int first = OpenOne(), second = OpenOne();
    map.Add(7, first);
    map.Add(7, second);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_EQ(map.Find(7), second);
    EXPECT_TRUE(IsOpen(second));
}

TEST(DescriptorMap, OneMoreThanTheLimitDropsAllTheOthers) {
    Map map;
    const int a = OpenOne(), b = OpenOne(), c = OpenOne(), d = OpenOne();
    map.Add(1, a);
    map.Add(2, b);
    map.Add(3, c);
    EXPECT_TRUE(IsOpen(a) && IsOpen(b) && IsOpen(c));
    // The map holds three. A fourth key does not push out just the oldest entry but empties the
    // map first.
    map.Add(4, d);
    EXPECT_FALSE(IsOpen(a) || IsOpen(b) || IsOpen(c));
    EXPECT_EQ(map.Find(1), -1);
    EXPECT_EQ(map.Find(4), d);
}

TEST(DescriptorMap, DropClearAndTheEndCloseWhatIsHeld) {
    const int kept = OpenOne(), dropped = OpenOne(), cleared = OpenOne();
    {
        // The inner scope ends the map before the test does, so the last check sees what its
        // destructor closed.
        Map map;
        map.Add(1, dropped);
        map.Drop(1);
        map.Drop(2);  // nothing held: nothing happens
        EXPECT_FALSE(IsOpen(dropped));
        EXPECT_EQ(map.Find(1), -1);
        map.Add(1, cleared);
        map.Clear();
        EXPECT_FALSE(IsOpen(cleared));
        map.Add(2, kept);
        EXPECT_TRUE(IsOpen(kept));
    }
    EXPECT_FALSE(IsOpen(kept));
}

}  // namespace
