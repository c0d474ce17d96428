// Answers requests for this process's window tree (see device/window_description.h).
#pragma once

namespace user {

// Installs the handler of kDescribeWindows on the process channel.
void RegisterDescriptionHandler();

}  // namespace user
