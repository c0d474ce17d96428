// Files and folders that are the device user's alone, whatever the umask: folders 0700, files
// 0600 from the moment they exist.
#pragma once

#include <filesystem>
#include <string_view>

namespace device {

// Makes `dir` and whichever of its parents are missing, each new one 0700. True when `dir` is a
// directory afterwards.
bool MakePrivateDirectories(const std::filesystem::path& dir);

// Replaces `file` in one step with a file of mode 0600 holding `text`: written under a name of
// this process beside it, then renamed over it. False (and nothing changed) on failure.
bool ReplacePrivateFile(const std::filesystem::path& file, std::string_view text);

}  // namespace device
