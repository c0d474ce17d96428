// Device paths and host paths: "\Program Files\Quorvel\counter.dat" is
// <root>/fs/Program Files/Quorvel/counter.dat, each name matched ignoring case.
//
// The host directory a device directory was last found at is kept, keyed by the device
// directory as spelled: while that host directory exists, matching its names one by one again
// gives it again (the device never makes two names that differ in case only), so a later path
// in it costs one lookup of its last name. A directory renamed or deleted since, by any
// process, is missed there and walked afresh.
#include <dirent.h>
#include <sys/stat.h>

#include <mutex>
#include <unordered_map>
#include <vector>

#include "device/process_wide.h"
#include "device/root.h"
#include "device/utf16.h"

namespace device {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// Splits an absolute device path into its names; false for a relative path, NUL or "..".
bool SplitDevicePath(std::u16string_view path, std::vector<std::u16string_view>* names) {
    if (path.empty() || !IsSeparator(path.front())) return false;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::u16string_view name = path.substr(start, end - start);
        if (name == u"..") return false;
        if (name.find(u'\0') != std::u16string_view::npos) return false;
        if (!name.empty() && name != u".") names->push_back(name);
        start = end + 1;
    }
    return true;
}

// The entry of `dir` whose name equals `name` ignoring case, scanned for; `exact` when none does.
std::string ScanForName(const fs::path& dir, std::u16string_view name, std::string exact) {
    DIR* stream = opendir(dir.c_str());
    if (!stream) return exact;
    std::string found = exact;
    while (const dirent* entry = readdir(stream)) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (EqualIgnoringCase(ToUtf16(candidate), name)) {
            found = candidate;
            break;
        }
    }
    closedir(stream);
    return found;
}

// The existing entry of `dir` whose name equals `name` ignoring case, else `name` as given.
std::string MatchName(const fs::path& dir, std::u16string_view name) {
    std::string exact = ToUtf8(name);
    struct stat info;
    if (lstat((dir / exact).c_str(), &info) == 0) return exact;
    return ScanForName(dir, name, std::move(exact));
}

bool IsDirectory(const fs::path& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Host directories of device directories, as found by the walk.
class DirectoryCache {
  public:
    std::optional<fs::path> Find(const std::u16string& directory) {
        std::lock_guard guard(lock_);
        auto found = found_.find(directory);
        if (found == found_.end()) return std::nullopt;
        return found->second;
    }
    void Keep(const std::u16string& directory, const fs::path& host) {
        std::lock_guard guard(lock_);
        if (found_.size() >= kMostKept) found_.clear();
        found_.insert_or_assign(directory, host);
    }
    void Forget(const std::u16string& directory) {
        std::lock_guard guard(lock_);
        found_.erase(directory);
    }
    void OnRootChanged() {
        std::lock_guard guard(lock_);
        found_.clear();
    }

  private:
    static constexpr std::size_t kMostKept = 256;
    std::mutex lock_;
    std::unordered_map<std::u16string, fs::path> found_;
};

// The device directory of `names` but the last, as its cache key: the names joined by '\'.
std::u16string DirectoryKey(const std::vector<std::u16string_view>& names) {
    std::u16string key;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        key += u'\\';
        key += names[i];
    }
    return key;
}

// `name` matched in the kept host directory `dir`; nothing when `dir` is gone.
std::optional<fs::path> MatchInKept(const fs::path& dir, std::u16string_view name) {
    std::string exact = ToUtf8(name);
    fs::path host = dir / exact;
    struct stat info;
    if (lstat(host.c_str(), &info) == 0) return host;
    if (!IsDirectory(dir)) return std::nullopt;
    return dir / ScanForName(dir, name, std::move(exact));
}

fs::path Walk(const std::vector<std::u16string_view>& names) {
    fs::path host = FileSystemRoot();
    for (std::u16string_view name : names) host /= MatchName(host, name);
    return host;
}

}  // namespace

std::optional<fs::path> ToHostPath(std::u16string_view devicePath) {
    std::vector<std::u16string_view> names;
    if (!SplitDevicePath(devicePath, &names)) return std::nullopt;
    if (names.size() < 2) return Walk(names);
    DirectoryCache& cache = ProcessWide<DirectoryCache>();
    const std::u16string key = DirectoryKey(names);
    if (std::optional<fs::path> kept = cache.Find(key)) {
        if (std::optional<fs::path> host = MatchInKept(*kept, names.back())) return host;
        cache.Forget(key);
    }
    fs::path host = Walk(names);
    fs::path directory = host.parent_path();
    if (IsDirectory(directory)) cache.Keep(key, directory);
    return host;
}

std::optional<std::u16string> ToDevicePath(const fs::path& hostPath) {
    fs::path base = FileSystemRoot().lexically_normal();
    fs::path relative = fs::absolute(hostPath).lexically_normal().lexically_relative(base);
    if (relative.empty()) return std::nullopt;
    std::u16string device;
    for (const fs::path& part : relative) {
        std::string name = part.string();
        if (name == "..") return std::nullopt;
        if (name == "." || name.empty()) continue;
        device += u'\\';
        device += ToUtf16(name);
    }
    return device.empty() ? std::u16string(u"\\") : device;
}

}  // namespace device
