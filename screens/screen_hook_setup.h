// Hands the screens' reactions (refresh the main window, the Time change dialog's open, front
// and is-open calls) to the accounting at start-up.
#pragma once

void InstallScreenHooks();
