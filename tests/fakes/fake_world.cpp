// The fake's shared state: script, call log, injected faults, object registry, formatting, and
// the messaging component's entry points.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "fake_objects.h"

namespace fake {
namespace {

// One injected result, for calls whose log line begins with `prefix`.
struct Fault {
    std::string prefix;
    HRESULT result;
    // Zero means every matching call; n means the nth match only.
    int occurrence;
    int seen = 0;
};

struct World {
    Script script;
    std::vector<std::string> log;
    std::vector<Fault> faults;
    // Owns the fakes. A count of zero destroys nothing, so late calls on a released object can
    // still be recorded.
    std::vector<std::unique_ptr<Counted>> objects;
    std::vector<std::string> errors;
    IMAPIAdviseSink* advisedSink = nullptr;
    std::function<void(const std::string&)> observer;
};

// Built on first use, so it doesn't depend on the order in which static objects are set up.
World& TheWorld() {
    static World world;
    return world;
}

}  // namespace

// Takes the characters without a terminating zero.
Bytes Id(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Script& CurrentScript() {
    return TheWorld().script;
}

// Drops script, log, faults, errors and observer together and destroys the fakes, so no pointer to
// one may be used afterwards. An advised sink is forgotten without a Release.
void Reset() {
    World& world = TheWorld();
    world = World{};
}

HRESULT EnterCall(const std::string& line) {
    World& world = TheWorld();
    world.log.push_back(line);
    // The observer runs after the line is logged and before the faults are checked, so a Fail it
    // adds can already hit this call.
    if (world.observer) world.observer(line);
    // Faults are tried in the order they were added, and the first that applies ends the search,
    // so later ones don't count this line. With occurrence 2, the first match raises `seen` to 1
    // and passes, the second returns the result, and the third passes again.
    for (Fault& fault : world.faults) {
        if (line.compare(0, fault.prefix.size(), fault.prefix) != 0) continue;
        ++fault.seen;
        if (fault.occurrence == 0 || fault.seen == fault.occurrence) return fault.result;
    }
    return S_OK;
}

void SetCallObserver(std::function<void(const std::string& line)> observer) {
    TheWorld().observer = std::move(observer);
}

void RecordError(const std::string& error) {
    TheWorld().errors.push_back(error);
}

void RegisterObject(std::unique_ptr<Counted> object) {
    TheWorld().objects.push_back(std::move(object));
}

void SetAdvisedSink(IMAPIAdviseSink* sink) {
    TheWorld().advisedSink = sink;
}
IMAPIAdviseSink* AdvisedSink() {
    return TheWorld().advisedSink;
}

ULONG Counted::AddRefCounted() {
    if (refs_ <= 0) RecordError(label_ + " AddRef after its last Release");
    return static_cast<ULONG>(++refs_);
}

ULONG Counted::ReleaseCounted() {
    // Logged before the check, so a release too many shows in the log as well. A result injected
    // here has no effect, since Release returns a count.
    EnterCall(label_ + " Release");
    // Stops the count from going below zero, and the error stands in for the crash a real object
    // might cause.
    if (refs_ <= 0) {
        RecordError(label_ + " released once too often");
        return 0;
    }
    return static_cast<ULONG>(--refs_);
}

HRESULT Counted::Enter(const std::string& call) const {
    // Use after the last Release is recorded and the call then goes on as usual, so a test has to
    // look at Errors() to notice it.
    if (refs_ <= 0) RecordError(label_ + " " + call + " after its last Release");
    return EnterCall(label_ + " " + call);
}

void Fail(std::string linePrefix, HRESULT result, int occurrence) {
    TheWorld().faults.push_back(Fault{std::move(linePrefix), result, occurrence});
}

const std::vector<std::string>& Log() {
    // This is the live log, not a copy: later calls add to it and ClearLog empties it.
    return TheWorld().log;
}
void ClearLog() {
    // Faults keep their `seen` counts, so an nth occurrence is still counted from the Fail call.
    TheWorld().log.clear();
}

std::vector<std::string> LogLinesStartingWith(std::string_view prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : TheWorld().log)
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    return lines;
}

// Only registered fakes count; a sink the test supplies isn't among them. Zero means each one got
// its last Release.
long LiveObjects() {
    long live = 0;
    for (const auto& object : TheWorld().objects) live += object->alive() ? 1 : 0;
    return live;
}

const std::vector<std::string>& Errors() {
    return TheWorld().errors;
}

std::string Hex(ULONG value) {
    char text[16];
    // Upper case without prefix or padding: 0x8000 gives "8000" and zero gives "0".
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

std::string FormatId(ULONG size, const void* bytes) {
    // A null pointer with a size is kept apart in the log, as in "null(4)".
    if (bytes == nullptr) return size == 0 ? "null" : "null(" + std::to_string(size) + ")";
    const auto* data = static_cast<const unsigned char*>(bytes);
    // Text is shown as it is, such as fld-inbox, and anything else in hex: bytes 01 and AB give
    // "0x01AB", no bytes give "0x". A space counts as unprintable because it separates the
    // arguments in a log line.
    bool printable = size > 0;
    for (ULONG i = 0; i < size; ++i)
        printable = printable && std::isprint(data[i]) && data[i] != ' ';
    if (printable) return std::string(reinterpret_cast<const char*>(data), size);
    std::string text = "0x";
    for (ULONG i = 0; i < size; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", data[i]);
        text += pair;
    }
    return text;
}

std::string FormatTags(const SPropTagArray* tags) {
    if (tags == nullptr) return "null";
    std::string text;
    for (ULONG tag : TagsOf(tags)) {
        char item[16];
        // Eight digits with leading zeros, joined by commas, as in "0037001F,0E070003".
        std::snprintf(item, sizeof item, "%08X", static_cast<unsigned>(tag));
        if (!text.empty()) text += ",";
        text += item;
    }
    return text;
}

std::string FormatIid(LPCIID iid) {
    if (iid == nullptr) return "null";
    if (IsEqualIID(*iid, IID_IStream)) return "IStream";
    if (IsEqualIID(*iid, IID_IUnknown)) return "IUnknown";
    if (IsEqualIID(*iid, IID_IMAPIFolder)) return "IMAPIFolder";
    if (IsEqualIID(*iid, IID_IMessage)) return "IMessage";
    if (IsEqualIID(*iid, IID_IMsgStore)) return "IMsgStore";
    return "other";
}

Folder& FolderNamed(std::string_view name) {
    for (Folder& folder : CurrentScript().folders)
        if (folder.name == name) return folder;
    // An unknown name is recorded and answered with a shared spare folder, so the test can run on
    // to its check of Errors().
    RecordError("no folder named " + std::string(name));
    static Folder none;
    return none;
}

void UseStandardStore() {
    Script& script = CurrentScript();
    script.storeRows = {{u"ActiveSync", false, Id("store-activesync")},
                        {u"SMS", false, Id("store-sms")},
                        {u".DEFAULT", false, Id("store-default")}};
    const struct {
        const char* name;
        const char* id;
        ULONG tag;
    } folders[] = {{"Drafts", "fld-drafts", PR_CE_IPM_DRAFTS_ENTRYID},
                   {"Outbox", "fld-outbox", PR_IPM_OUTBOX_ENTRYID},
                   {"Inbox", "fld-inbox", PR_CE_IPM_INBOX_ENTRYID},
                   {"Deleted", "fld-deleted", PR_IPM_WASTEBASKET_ENTRYID},
                   {"Sent", "fld-sent", PR_IPM_SENTMAIL_ENTRYID}};
    // Clearing first makes a second call give the same five folders, without the messages added
    // since.
    script.folders.clear();
    script.storeProps.clear();
    for (const auto& folder : folders) {
        script.folders.push_back(Folder{folder.name, Id(folder.id), {}});
        // The same identifier is stored as a store property and in the folder, so what GetProps
        // returns can be passed to OpenEntry.
        script.storeProps[folder.tag] = Id(folder.id);
    }
}

Message SmsMessage(std::string_view name, std::u16string_view subject, ULONG flags) {
    Message message;
    message.name = std::string(name);
    message.entryId = Id("msg-" + std::string(name));
    // The name "a" gives the identifier "msg-a", used both for opening and as PR_ENTRYID. A test
    // can change one of them to make the two differ.
    message.props[PR_ENTRYID] = message.entryId;
    message.props[PR_SUBJECT_W] = std::u16string(subject);
    // FILETIME takes the low half first. The delivery time below is 0x10 units of 100 ns later, so
    // the two times can be told apart.
    message.props[PR_LAST_MODIFICATION_TIME] = FILETIME{0x10, 0x01D00000};
    message.props[PR_MESSAGE_DELIVERY_TIME] = FILETIME{0x20, 0x01D00000};
    message.props[PR_SENDER_EMAIL_ADDRESS_W] = std::u16string(u"+15550100");
    message.props[PR_MESSAGE_FLAGS] = flags;
    return message;
}

PropMap Recipient(std::u16string_view address, ULONG type) {
    return PropMap{{PR_EMAIL_ADDRESS_W, std::u16string(address)}, {PR_RECIPIENT_TYPE, type}};
}

}  // namespace fake

using fake::EnterCall;

HRESULT MAPIInitialize(LPVOID init) {
    return EnterCall(std::string("MAPIInitialize ") + (init == nullptr ? "null" : "set"));
}

HRESULT MAPILogonEx(ULONG_PTR uiParam, LPWSTR profileName, LPWSTR password, FLAGS flags,
                    LPMAPISESSION* session) {
    // Name and password are logged only as given or null, so their text never reaches the log.
    HRESULT result =
        EnterCall("MAPILogonEx " + fake::Hex(static_cast<ULONG>(uiParam)) + " " +
                  (profileName == nullptr ? "null" : "name") + " " +
                  (password == nullptr ? "null" : "password") + " " + fake::Hex(flags));
    *session = nullptr;
    if (result != S_OK) return result;
    *session = fake::MakeObject<fake::FakeSession>();
    return S_OK;
}

void MAPIUninitialize() {
    // There is no return value, so an injected result is lost. Fakes and log stay until Reset.
    EnterCall("MAPIUninitialize");
}
