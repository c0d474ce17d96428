// Key and tap input arriving from other device processes (see device/input.h).
#pragma once

namespace user {

// Installs the handlers of kKeyInput and kTap on the process channel.
void RegisterInputHandlers();

}  // namespace user
