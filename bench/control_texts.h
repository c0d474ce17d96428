// The texts of the ten controls the repaint figures draw: the main window's lines and folders.
#pragma once

#include <array>

namespace bench {

inline constexpr std::array<const char16_t*, 10> kControlTexts = {
    u"Quorvel SMS counter",
    u"Day: 3",
    u"Month: 123 of 500",
    u"Next billing: 15.01.",
    u"Last Month: 321",
    u"Lifetime: 4567",
    u"Folders",
    u"Inbox (2)",
    u"Draft",
    u"Sent Items (17)",
};

}  // namespace bench
