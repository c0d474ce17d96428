// The known device profiles, and the profile file of a device root.
//
// Profile names: <family><os>[-<dpi>], where the dpi suffix is left off at 96 dpi and "-96"
// is accepted as well:
//   smartphone3  Smartphone, OS 3 (SMS in the ".DEFAULT" store, text in the body)
//   smartphone4  Smartphone, OS 4
//   smartphone5  Smartphone, OS 5 (the default)
//   pocketpc4    Pocket PC, OS 4 (text in the body)
//   pocketpc5    Pocket PC, OS 5
//   unknown      a device of another family (platform type "Jupiter"), OS 5
//   blank        a device whose platform type is empty, OS 5
// each also as "-131" and "-192" (e.g. "smartphone5-131", "pocketpc4-192", "unknown-192").
// At 96 dpi a screen is 240 x 320 with a 26-pixel caption and soft-key bar; at 131 dpi the
// screen stays 240 x 320 (the QVGA phones of that density) with 35-pixel bars; at 192 dpi it is
// 480 x 640 with 52-pixel bars.
//
// The profile file holds one "key=value" line per field, UTF-8, '#' starting a comment line:
//   name, platformType, osMajor, osMinor, osBuild, screenWidth, screenHeight, dpi, colorDepth,
//   captionHeight, softKeyBarHeight, store (one line per message store, in table order),
//   smsStore, smsTextInBody (0 or 1), smsSendDelayMs, locale.
// Keys left out keep the value of the default profile; unknown keys are ignored.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "device/profile.h"
#include "device/root.h"
#include "device/utf16.h"
#include "root_state.h"

namespace device {
namespace {

struct Base {
    const char* name;
    const char16_t* platformType;
    DWORD osMajor, osMinor, osBuild;
};

constexpr Base kBases[] = {
    {"smartphone5", u"Smartphone", 5, 1, 14847},
    {"smartphone3", u"Smartphone", 3, 0, 11171},
    {"smartphone4", u"Smartphone", 4, 21, 1088},
    {"pocketpc4", u"PocketPC", 4, 21, 1088},
    {"pocketpc5", u"PocketPC", 5, 1, 14847},
    {"unknown", u"Jupiter", 5, 2, 19202},
    {"blank", u"", 5, 1, 14847},
};

struct Density {
    int dpi;
    int width, height, bar;
};

constexpr Density kDensities[] = {{96, 240, 320, 26}, {131, 240, 320, 35}, {192, 480, 640, 52}};

Profile MakeProfile(const Base& base, const Density& density) {
    Profile profile;
    profile.name = base.name;
    if (density.dpi != 96) {
        profile.name += '-';
        profile.name += std::to_string(density.dpi);
    }
    profile.platformType = base.platformType;
    profile.osMajor = base.osMajor;
    profile.osMinor = base.osMinor;
    profile.osBuild = base.osBuild;
    profile.screenWidth = density.width;
    profile.screenHeight = density.height;
    profile.dpi = density.dpi;
    profile.captionHeight = density.bar;
    profile.softKeyBarHeight = density.bar;
    bool oldSmartphone = profile.platformType == u"Smartphone" && profile.osMajor == 3;
    profile.stores = oldSmartphone ? std::vector<std::u16string>{u".DEFAULT", u"ActiveSync"}
                                   : std::vector<std::u16string>{u"ActiveSync", u"SMS"};
    profile.smsStore = oldSmartphone ? u".DEFAULT" : u"SMS";
    bool oldPocketPc = profile.platformType == u"PocketPC" && profile.osMajor == 4;
    profile.smsTextInBody = oldSmartphone || oldPocketPc;
    return profile;
}

std::vector<Profile> BuildProfiles() {
    std::vector<Profile> profiles;
    for (const Density& density : kDensities) {
        for (const Base& base : kBases) profiles.push_back(MakeProfile(base, density));
    }
    return profiles;
}

template <class Number>
bool ParseNumber(std::string_view text, Number* value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

void ApplyLine(Profile& profile, std::string_view key, std::string_view value) {
    if (key == "name") {
        profile.name = value;
    } else if (key == "platformType") {
        profile.platformType = ToUtf16(value);
    } else if (key == "osMajor") {
        ParseNumber(value, &profile.osMajor);
    } else if (key == "osMinor") {
        ParseNumber(value, &profile.osMinor);
    } else if (key == "osBuild") {
        ParseNumber(value, &profile.osBuild);
    } else if (key == "screenWidth") {
        ParseNumber(value, &profile.screenWidth);
    } else if (key == "screenHeight") {
        ParseNumber(value, &profile.screenHeight);
    } else if (key == "dpi") {
        ParseNumber(value, &profile.dpi);
    } else if (key == "colorDepth") {
        ParseNumber(value, &profile.colorDepth);
    } else if (key == "captionHeight") {
        ParseNumber(value, &profile.captionHeight);
    } else if (key == "softKeyBarHeight") {
        ParseNumber(value, &profile.softKeyBarHeight);
    } else if (key == "store") {
        profile.stores.push_back(ToUtf16(value));
    } else if (key == "smsStore") {
        profile.smsStore = ToUtf16(value);
    } else if (key == "smsTextInBody") {
        profile.smsTextInBody = value == "1" || value == "true";
    } else if (key == "smsSendDelayMs") {
        ParseNumber(value, &profile.smsSendDelayMs);
    } else if (key == "locale") {
        profile.locale = value;
    }
}

struct ProfileCache {
    std::mutex lock;
    unsigned generation = 0;
    std::vector<std::unique_ptr<Profile>> loaded;  // kept, so references stay valid
};

ProfileCache& Cache() {
    static ProfileCache* cache = new ProfileCache;  // lives to the end of the process
    return *cache;
}

}  // namespace

const std::vector<Profile>& KnownProfiles() {
    static const std::vector<Profile>* profiles = new std::vector<Profile>(BuildProfiles());
    return *profiles;
}

std::optional<Profile> FindProfile(std::string_view name) {
    std::string wanted(name);
    if (wanted.size() > 3 && wanted.ends_with("-96")) wanted.resize(wanted.size() - 3);
    for (const Profile& profile : KnownProfiles()) {
        if (profile.name == wanted) return profile;
    }
    return std::nullopt;
}

bool WriteProfileFile(const std::filesystem::path& file, const Profile& profile) {
    std::ostringstream out;
    out << "# Device profile: one key=value a line.\n"
        << "name=" << profile.name << "\n"
        << "platformType=" << ToUtf8(profile.platformType) << "\n"
        << "osMajor=" << profile.osMajor << "\nosMinor=" << profile.osMinor
        << "\nosBuild=" << profile.osBuild << "\nscreenWidth=" << profile.screenWidth
        << "\nscreenHeight=" << profile.screenHeight << "\ndpi=" << profile.dpi
        << "\ncolorDepth=" << profile.colorDepth << "\ncaptionHeight=" << profile.captionHeight
        << "\nsoftKeyBarHeight=" << profile.softKeyBarHeight << "\n";
    for (const std::u16string& store : profile.stores) out << "store=" << ToUtf8(store) << "\n";
    out << "smsStore=" << ToUtf8(profile.smsStore) << "\n"
        << "smsTextInBody=" << (profile.smsTextInBody ? 1 : 0) << "\n"
        << "smsSendDelayMs=" << profile.smsSendDelayMs << "\n"
        << "locale=" << profile.locale << "\n";
    std::filesystem::path temporary = file;
    temporary += ".new";
    const std::string text = out.str();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    std::error_code error;
    if (written) std::filesystem::rename(temporary, file, error);
    return written && !error;
}

std::optional<Profile> ReadProfileFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    Profile profile = KnownProfiles().front();
    bool storesGiven = false;
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string_view key(line.data(), equals);
        if (key == "store" && !storesGiven) {
            profile.stores.clear();
            storesGiven = true;
        }
        ApplyLine(profile, key, std::string_view(line).substr(equals + 1));
    }
    return profile;
}

const Profile& CurrentProfile() {
    std::filesystem::path file = ProfilePath();
    unsigned generation = RootGeneration();
    ProfileCache& cache = Cache();
    std::lock_guard guard(cache.lock);
    if (cache.loaded.empty() || cache.generation != generation) {
        std::optional<Profile> profile = ReadProfileFile(file);
        cache.loaded.push_back(
            std::make_unique<Profile>(profile ? *profile : KnownProfiles().front()));
        cache.generation = generation;
    }
    return *cache.loaded.back();
}

}  // namespace device
