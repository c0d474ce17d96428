// The window tree over the process channel (device/window_description.h):
//   kDescribeWindows   u32 request id
//   kWindowsDescribed  u32 request id, u32 part, u32 parts, u32 zero, then that part of the text
// The text has one line per window, its fields separated by tabs, with '%', tab and newline in
// texts written as %25, %09 and %0A; the line ends with whether the window is a list box, its
// selection, its row count and a field for each row.
#include "device/window_description.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "device/channel.h"
#include "device/gdi.h"
#include "device/utf16.h"
#include "paint_geometry.h"
#include "user_state.h"
#include "window_geometry.h"
#include "window_registry.h"

namespace user {
namespace {

// Copied to and from datagrams as raw bytes, so the sender and the receiver must agree on this
// layout.
struct PartHeader {
    std::uint32_t request;
    std::uint32_t part;
    std::uint32_t parts;
    std::uint32_t zero;
};
static_assert(sizeof(PartHeader) == 16);
// The most text one datagram carries: the limit less the header and 1024 bytes left spare.
constexpr std::size_t kPartSize = device::kMaxDatagram - sizeof(PartHeader) - 1024;

// Works on UTF-8 bytes, where no byte of a multi-byte character can equal '%', tab or newline. The
// '%' is escaped too, so that a text which already contains "%09" comes back as it was: it is sent
// as "%2509".
std::string Escape(const std::u16string& text) {
    std::string out;
    for (char c : device::ToUtf8(text)) {
        if (c == '%') {
            out += "%25";
        } else if (c == '\t') {
            out += "%09";
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out += c;
        }
    }
    return out;
}

// One pass undoes Escape: "%2509" yields '%' and then the plain characters "09", not a tab. A '%'
// that starts none of the three sequences is kept as it is.
std::u16string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && text.substr(i, 3) == "%25") {
            out += '%';
            i += 2;
        } else if (text[i] == '%' && text.substr(i, 3) == "%09") {
            out += '\t';
            i += 2;
        } else if (text[i] == '%' && text.substr(i, 3) == "%0A") {
            out += '\n';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return device::ToUtf16(out);
}

std::uint64_t Number(HWND handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

// Ends with a tab, so the next field can follow directly.
void AppendRect(std::string& line, const RECT& r) {
    line += std::to_string(r.left) + "\t" + std::to_string(r.top) + "\t" + std::to_string(r.right) +
            "\t" + std::to_string(r.bottom) + "\t";
}

bool IsListBox(const Window& window) {
    std::u16string name = window.windowClass->name;
    for (char16_t& c : name) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    return name == u"listbox";
}

// A list box's rows: "1", its selection and row count, then one field a row; others "0\t-1\t0".
void AppendRows(std::string& line, const Window& window) {
    if (!IsListBox(window)) {
        line += "\t0\t-1\t0";
        return;
    }
    // The rows are asked for through messages, so the control's own procedure supplies them. A
    // negative count, which is how an error is reported, is clamped to 0.
    const auto count = static_cast<int>(SendMessageW(window.handle, LB_GETCOUNT, 0, 0));
    const int described = std::clamp(count, 0, device::kMaxDescribedRows);
    const auto selected = static_cast<int>(SendMessageW(window.handle, LB_GETCURSEL, 0, 0));
    // The row count written is the clamped one, as Parse refuses a line whose number of row fields
    // differs from it.
    line +=
        "\t1\t" + std::to_string(selected < 0 ? -1 : selected) + "\t" + std::to_string(described);
    for (int row = 0; row < described; ++row) {
        const auto length = static_cast<int>(SendMessageW(window.handle, LB_GETTEXTLEN, row, 0));
        // One character more than the length, for the terminator. An error length counts as 0, and
        // the row still gets a field so that the count holds.
        std::u16string text(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
        SendMessageW(window.handle, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
        text.resize(text.find(u'\0'));
        line += "\t" + Escape(text);
    }
}

// Writes fields 0 to 26 in the order in which Parse reads them by index, so a change here needs
// the same change there. The last one has no tab after it because AppendRows starts with one.
// Without a font, the font fields are still written, empty or 0, to keep the later positions.
std::string DescribeOne(const Window& window, int zOrder) {
    RECT screen{};
    GetWindowRect(window.handle, &screen);
    device::FontDescription font;
    auto hfont = reinterpret_cast<HFONT>(SendMessageW(window.handle, WM_GETFONT, 0, 0));
    bool hasFont = hfont != nullptr && device::DescribeFont(hfont, &font);
    std::string line = std::to_string(Number(window.handle)) + "\t" +
                       std::to_string(Number(window.parent)) + "\t" +
                       std::to_string(Number(window.owner)) + "\t" + std::to_string(window.id) +
                       "\t" + Escape(window.windowClass->name) + "\t" + Escape(window.text) + "\t";
    AppendRect(line, window.rect);
    AppendRect(line, screen);
    line += std::to_string(window.style) + "\t" + std::to_string(window.exStyle) + "\t" +
            (IsWindowVisible(window.handle) ? "1" : "0") + "\t" +
            ((window.style & WS_DISABLED) ? "0" : "1") + "\t" +
            (State().focus == window.handle ? "1" : "0") + "\t" + (hasFont ? "1" : "0") + "\t" +
            Escape(hasFont ? font.face : u"") + "\t" + std::to_string(hasFont ? font.height : 0) +
            "\t" + std::to_string(hasFont ? font.weight : 0) + "\t" +
            (hasFont && font.italic ? "1" : "0") + "\t" + (hasFont && font.underline ? "1" : "0") +
            "\t" + std::to_string(zOrder) + "\t" + std::to_string(window.zStamp);
    AppendRows(line, window);
    return line + "\n";
}

// Writes a parent before its children, which AddGroups relies on to put them in one group. The
// child list is copied because describing a window sends it messages, and its procedure may create
// or destroy windows meanwhile; each handle is looked up again for the same reason.
void DescribeTree(const Window& window, int zOrder, std::string& text) {
    text += DescribeOne(window, zOrder);
    int place = 0;
    for (HWND handle : std::vector<HWND>(window.children)) {
        if (Window* child = FindLocal(handle)) DescribeTree(*child, place++, text);
    }
}

void OnDescribe(DWORD sender, std::span<const std::byte> bytes) {
    std::uint32_t request = 0;
    if (bytes.size() != sizeof request) return;
    std::memcpy(&request, bytes.data(), sizeof request);
    std::string text;
    for (HWND handle : std::vector<HWND>(State().topLevels)) {
        if (Window* window = FindLocal(handle); window != nullptr && !window->destroying) {
            // The 0 is a placeholder: a process can't know its place among the windows of others,
            // so the asker numbers the top-level windows after sorting.
            DescribeTree(*window, 0, text);
        }
    }
    // Rounds up, so one byte over kPartSize makes two parts. With no windows there is still one
    // part, empty, which tells the asker that this process has answered. A cut may fall inside a
    // line; the asker joins the parts before parsing.
    auto parts = static_cast<std::uint32_t>(
        std::max<std::size_t>(1, (text.size() + kPartSize - 1) / kPartSize));
    for (std::uint32_t part = 0; part < parts; ++part) {
        PartHeader header{request, part, parts, 0};
        std::string piece = text.substr(part * kPartSize, kPartSize);
        std::vector<std::byte> payload(sizeof header + piece.size());
        std::memcpy(payload.data(), &header, sizeof header);
        std::memcpy(payload.data() + sizeof header, piece.data(), piece.size());
        // An answer counts just when all its parts arrive, so after a failed send the rest would
        // be of no use.
        if (!device::SendDatagram(sender, device::datagram::kWindowsDescribed, payload)) return;
    }
}

// Splits at tabs.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    // Empty fields are kept, since positions matter: "a", tab, tab, "b" gives three fields, and an
    // empty line gives one. The views point into the line and must not outlive it.
    for (std::size_t start = 0;;) {
        std::size_t end = line.find('\t', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

// Text that isn't a number, or is out of range for T, gives 0.
template <class T>
T ToNumber(std::string_view text) {
    T value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

HWND ToHandle(std::string_view text) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(ToNumber<std::uint64_t>(text)));
}

// The 27 fields from DescribeOne and the three that AppendRows always writes: the list flag, the
// selection and the row count.
constexpr std::size_t kFieldCount = 30;  // before a list box's rows

std::optional<device::WindowDescription> Parse(DWORD pid, std::string_view line,
                                               std::uint64_t* zStamp) {
    std::vector<std::string_view> f = Fields(line);
    if (f.size() < kFieldCount) return std::nullopt;
    const auto rows = ToNumber<std::size_t>(f[29]);
    // The upper limit is tested first, so a huge count from the other process can't make the sum
    // below wrap round.
    if (rows > static_cast<std::size_t>(device::kMaxDescribedRows) ||
        f.size() != kFieldCount + rows) {
        return std::nullopt;
    }
    device::WindowDescription d;
    d.handle = ToHandle(f[0]);
    d.pid = pid;
    d.parent = ToHandle(f[1]);
    d.owner = ToHandle(f[2]);
    d.id = ToNumber<LONG_PTR>(f[3]);
    d.className = Unescape(f[4]);
    d.text = Unescape(f[5]);
    d.rect = RECT{ToNumber<LONG>(f[6]), ToNumber<LONG>(f[7]), ToNumber<LONG>(f[8]),
                  ToNumber<LONG>(f[9])};
    d.screenRect = RECT{ToNumber<LONG>(f[10]), ToNumber<LONG>(f[11]), ToNumber<LONG>(f[12]),
                        ToNumber<LONG>(f[13])};
    d.style = ToNumber<DWORD>(f[14]);
    d.exStyle = ToNumber<DWORD>(f[15]);
    d.visible = f[16] == "1";
    d.enabled = f[17] == "1";
    d.focused = f[18] == "1";
    d.hasFont = f[19] == "1";
    d.fontFace = Unescape(f[20]);
    d.fontHeight = ToNumber<int>(f[21]);
    d.fontWeight = ToNumber<int>(f[22]);
    d.fontItalic = f[23] == "1";
    d.fontUnderline = f[24] == "1";
    d.zOrder = ToNumber<int>(f[25]);
    *zStamp = ToNumber<std::uint64_t>(f[26]);
    d.isList = f[27] == "1";
    d.selected = ToNumber<int>(f[28]);
    for (std::size_t row = 0; row < rows; ++row) d.rows.push_back(Unescape(f[kFieldCount + row]));
    return d;
}

struct Answer {
    std::vector<std::string> parts;
    // Counts distinct parts. Until the first one arrives, `parts` is empty and its size unknown,
    // which is why complete() tests for that as well.
    std::uint32_t received = 0;
    bool complete() const { return !parts.empty() && received == parts.size(); }
};

// A top-level window and its children, as one process described them.
struct Group {
    // Taken from the top-level window, to order groups from different processes against each
    // other.
    std::uint64_t zStamp = 0;
    std::vector<device::WindowDescription> windows;
};

// A line without WS_CHILD opens a group and the child lines after it join that group. Lines that
// Parse refuses are skipped. A group gets a window as soon as it is made, so none is empty, and
// DescribeDeviceWindows counts on that when it takes the first.
void AddGroups(DWORD pid, const std::string& text, std::vector<Group>& groups) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::uint64_t zStamp = 0;
        if (auto window = Parse(pid, std::string_view(text).substr(start, end - start), &zStamp)) {
            bool topLevel = !(window->style & WS_CHILD);
            if (topLevel || groups.empty()) groups.push_back(Group{zStamp, {}});
            groups.back().windows.push_back(std::move(*window));
        }
        start = end + 1;
    }
}

}  // namespace

void RegisterDescriptionHandler() {
    device::SetDatagramHandler(device::datagram::kDescribeWindows, OnDescribe);
}

}  // namespace user

namespace device {

std::vector<WindowDescription> DescribeDeviceWindows(int timeoutMs, std::vector<DWORD>* silent) {
    user::EnsureStarted();
    // A fresh number for each call lets the handler drop late answers to an earlier call that
    // timed out.
    static std::uint32_t nextRequest = 1;
    const std::uint32_t request = nextRequest++;
    std::map<DWORD, user::Answer> answers;
    // The lookup creates an empty answer for each registered process. The handler ignores senders
    // that have no entry here.
    for (const user::RegistryEntry& entry : user::ListEntries()) answers[entry.pid];
    // The handler refers to locals of this call, so it must be replaced before the function
    // returns.
    SetDatagramHandler(
        datagram::kWindowsDescribed, [&](DWORD sender, std::span<const std::byte> bytes) {
            user::PartHeader header{};
            auto found = answers.find(sender);
            if (bytes.size() < sizeof header || found == answers.end()) return;
            std::memcpy(&header, bytes.data(), sizeof header);
            user::Answer& answer = found->second;
            // The part number is checked before it is used as an index, and the limit of 64 bounds
            // what one datagram can make this process allocate.
            if (header.request != request || header.zero != 0 || header.parts == 0 ||
                header.parts > 64 || header.part >= header.parts) {
                return;
            }
            // The first part to arrive fixes the number of parts. Later ones may come in any
            // order; one with another total or a repeated number is dropped, so `received` isn't
            // counted twice.
            if (answer.parts.empty()) answer.parts.resize(header.parts);
            if (answer.parts.size() != header.parts || !answer.parts[header.part].empty()) return;
            answer.parts[header.part].assign(
                reinterpret_cast<const char*>(bytes.data()) + sizeof header,
                bytes.size() - sizeof header);
            // An empty string means "not yet received" in the test above, so an empty part is
            // stored as a newline. AddGroups sees that as a blank line, which Parse refuses, and
            // no window comes of it.
            if (answer.parts[header.part].empty()) answer.parts[header.part] = "\n";
            ++answer.received;
        });
    // Processes that couldn't be asked aren't waited for, but their answers stay incomplete, so
    // they are still reported as silent.
    std::vector<DWORD> unreachable;
    for (auto& [pid, answer] : answers) {
        if (!SendDatagram(pid, datagram::kDescribeWindows, std::as_bytes(std::span(&request, 1)))) {
            unreachable.push_back(pid);
        }
    }
    // One deadline covers all the processes together; each wait below gets just the time that
    // remains.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pending = [&] {
        return std::any_of(answers.begin(), answers.end(), [&](const auto& a) {
            return !a.second.complete() &&
                   std::find(unreachable.begin(), unreachable.end(), a.first) == unreachable.end();
        });
    };
    // Takes in whatever has already arrived before looking at the clock, so even a timeout of 0
    // can pick up answers.
    DispatchPendingDatagrams();
    while (pending()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        WaitForChannel(static_cast<int>(left.count()));
        DispatchPendingDatagrams();
    }
    // An empty handler takes over, so late datagrams no longer reach the locals captured above.
    SetDatagramHandler(datagram::kWindowsDescribed, [](DWORD, std::span<const std::byte>) {});
    std::vector<user::Group> groups;
    for (auto& [pid, answer] : answers) {
        // A partial answer is dropped whole, as its text could break off in the middle of a window
        // or lack a parent.
        if (!answer.complete()) {
            if (silent != nullptr) silent->push_back(pid);
            continue;
        }
        std::string text;
        for (const std::string& part : answer.parts) text += part;
        user::AddGroups(pid, text, groups);
    }
    // The highest stamp is in front. Equal stamps keep the order they were gathered in: by process
    // id, then as each process listed them.
    std::stable_sort(groups.begin(), groups.end(), [](const user::Group& a, const user::Group& b) {
        return a.zStamp > b.zStamp;
    });
    std::vector<WindowDescription> windows;
    int place = 0;
    for (user::Group& group : groups) {
        // Replaces the placeholder 0 of the group's top-level window with its place on the whole
        // device, 0 being the front. Child windows keep their place among their siblings.
        group.windows.front().zOrder = place++;
        windows.insert(windows.end(), group.windows.begin(), group.windows.end());
    }
    return windows;
}

}  // namespace device
