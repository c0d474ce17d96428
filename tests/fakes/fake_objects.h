// The fake's objects: the bookkeeping they share (log, faults, live counts) and one class per
// messaging interface.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_mapi.h"

namespace fake {

// Reference counting and liveness of one fake object. Objects stay in memory until Reset, so a
// release too many is recorded instead of touching freed memory.
class Counted {
  public:
    explicit Counted(std::string label) : label_(std::move(label)) {}
    virtual ~Counted() = default;
    const std::string& label() const { return label_; }
    bool alive() const { return refs_ > 0; }
    ULONG AddRefCounted();
    ULONG ReleaseCounted();
    // Logs "<label> <call>" and gives the injected result, or S_OK.
    HRESULT Enter(const std::string& call) const;

  private:
    std::string label_;
    LONG refs_ = 1;
};

// Logs a call and gives the injected result, or S_OK.
HRESULT EnterCall(const std::string& line);
void RecordError(const std::string& error);
void RegisterObject(std::unique_ptr<Counted> object);
void SetAdvisedSink(IMAPIAdviseSink* sink);

template <class T, class... Args>
T* MakeObject(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = object.get();
    RegisterObject(std::move(object));
    return raw;
}

// Formatting of log arguments.
std::string Hex(ULONG value);
std::string FormatId(ULONG size, const void* bytes);
std::string FormatTags(const SPropTagArray* tags);
std::string FormatIid(LPCIID iid);

// Property values as the interfaces hand them out, in MAPI buffers. `allFound` is false when a
// tag was missing or held an error.
LPSPropValue BuildValues(const PropMap& props, const std::vector<ULONG>& tags, bool* allFound);
std::vector<ULONG> TagsOf(const SPropTagArray* tags);
std::vector<ULONG> AllTagsOf(const PropMap& props);

#define FAKE_UNKNOWN_METHODS                                        \
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override; \
    STDMETHOD_(ULONG, AddRef)() override {                          \
        return AddRefCounted();                                     \
    }                                                               \
    STDMETHOD_(ULONG, Release)() override {                         \
        return ReleaseCounted();                                    \
    }

#define FAKE_PROP_METHODS                                                                      \
    STDMETHOD(SaveChanges)(ULONG flags) override;                                              \
    STDMETHOD(GetProps)                                                                        \
    (LPSPropTagArray tags, ULONG flags, ULONG * count, LPSPropValue * values) override;        \
    STDMETHOD(GetPropList)(ULONG flags, LPSPropTagArray * tags) override;                      \
    STDMETHOD(OpenProperty)                                                                    \
    (ULONG tag, LPCIID iid, ULONG interfaceOptions, ULONG flags, LPUNKNOWN * object) override; \
    STDMETHOD(SetProps)                                                                        \
    (ULONG count, LPSPropValue values, LPSPropProblemArray * problems) override;               \
    STDMETHOD(DeleteProps)(LPSPropTagArray tags, LPSPropProblemArray * problems) override;

// A table over rows fixed when it was made; rows that `present` rejects have gone since and
// are passed over.
class FakeTable final : public IMAPITable, public Counted {
  public:
    FakeTable(std::string label, std::vector<PropMap> rows,
              std::function<bool(size_t)> present = nullptr);
    FAKE_UNKNOWN_METHODS
    STDMETHOD(SetColumns)(LPSPropTagArray columns, ULONG flags) override;
    STDMETHOD(QueryColumns)(ULONG flags, LPSPropTagArray* columns) override;
    STDMETHOD(GetRowCount)(ULONG flags, ULONG* count) override;
    STDMETHOD(SeekRow)(ULONG bookmark, LONG rowCount, LONG* rowsSought) override;
    STDMETHOD(QueryPosition)(ULONG* row, ULONG* numerator, ULONG* denominator) override;
    STDMETHOD(QueryRows)(LONG rowCount, ULONG flags, LPSRowSet* rows) override;

  private:
    bool Present(size_t index) const { return !present_ || present_(index); }
    std::vector<PropMap> rows_;
    std::function<bool(size_t)> present_;
    std::optional<std::vector<ULONG>> columns_;
    size_t cursor_ = 0;
};

class FakeSession final : public IMAPISession, public Counted {
  public:
    FakeSession() : Counted("session") {}
    FAKE_UNKNOWN_METHODS
    STDMETHOD(GetMsgStoresTable)(ULONG flags, LPMAPITABLE* table) override;
    STDMETHOD(OpenMsgStore)
    (ULONG_PTR uiParam, ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags,
     LPMDB* store) override;
    STDMETHOD(OpenEntry)
    (ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags, ULONG* objectType,
     LPUNKNOWN* object) override;
    STDMETHOD(CompareEntryIDs)
    (ULONG size1, LPENTRYID entryId1, ULONG size2, LPENTRYID entryId2, ULONG flags,
     ULONG* result) override;
    STDMETHOD(Logoff)(ULONG_PTR uiParam, ULONG flags, ULONG reserved) override;
};

class FakeStore final : public IMsgStore, public Counted {
  public:
    FakeStore() : Counted("store") {}
    FAKE_UNKNOWN_METHODS
    FAKE_PROP_METHODS
    STDMETHOD(Advise)
    (ULONG entryIdSize, LPENTRYID entryId, ULONG eventMask, LPMAPIADVISESINK sink,
     ULONG* connection) override;
    STDMETHOD(Unadvise)(ULONG connection) override;
    STDMETHOD(CompareEntryIDs)
    (ULONG size1, LPENTRYID entryId1, ULONG size2, LPENTRYID entryId2, ULONG flags,
     ULONG* result) override;
    STDMETHOD(OpenEntry)
    (ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags, ULONG* objectType,
     LPUNKNOWN* object) override;
};

class FakeFolder final : public IMAPIFolder, public Counted {
  public:
    explicit FakeFolder(size_t folderIndex);
    FAKE_UNKNOWN_METHODS
    FAKE_PROP_METHODS
    STDMETHOD(GetContentsTable)(ULONG flags, LPMAPITABLE* table) override;
    STDMETHOD(GetHierarchyTable)(ULONG flags, LPMAPITABLE* table) override;
    STDMETHOD(OpenEntry)
    (ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags, ULONG* objectType,
     LPUNKNOWN* object) override;
    STDMETHOD(CreateMessage)(LPCIID iid, ULONG flags, LPMESSAGE* message) override;
    STDMETHOD(CopyMessages)
    (LPENTRYLIST messages, LPCIID iid, LPVOID destinationFolder, ULONG_PTR uiParam,
     LPMAPIPROGRESS progress, ULONG flags) override;
    STDMETHOD(DeleteMessages)
    (LPENTRYLIST messages, ULONG_PTR uiParam, LPMAPIPROGRESS progress, ULONG flags) override;
    STDMETHOD(SetReadFlags)
    (LPENTRYLIST messages, ULONG_PTR uiParam, LPMAPIPROGRESS progress, ULONG flags) override;

  private:
    Folder& folder() const;
    size_t folderIndex_;
};

class FakeMessage final : public IMessage, public Counted {
  public:
    FakeMessage(size_t folderIndex, Bytes entryId, const std::string& name);
    FAKE_UNKNOWN_METHODS
    FAKE_PROP_METHODS
    STDMETHOD(GetRecipientTable)(ULONG flags, LPMAPITABLE* table) override;
    STDMETHOD(ModifyRecipients)(ULONG flags, LPADRLIST recipients) override;
    STDMETHOD(SubmitMessage)(ULONG flags) override;
    STDMETHOD(SetReadFlag)(ULONG flags) override;

  private:
    // The scripted message, or none once it has been deleted.
    Message* message() const;
    size_t folderIndex_;
    Bytes entryId_;
};

class FakeStream final : public IStream, public Counted {
  public:
    FakeStream(const std::string& name, const Message& message);
    FAKE_UNKNOWN_METHODS
    STDMETHOD(Read)(void* buffer, ULONG bytes, ULONG* bytesRead) override;
    STDMETHOD(Write)(const void* buffer, ULONG bytes, ULONG* bytesWritten) override;
    STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    STDMETHOD(SetSize)(ULARGE_INTEGER newSize) override;
    STDMETHOD(Commit)(DWORD flags) override;
    STDMETHOD(Revert)() override;

  private:
    std::u16string content_;  // text, its zero, then the trailer
    std::optional<ULONG> reportedReadBytes_;
};

// Finds a scripted message of a folder by the identifier it is opened by or its PR_ENTRYID.
Message* FindMessage(Folder& folder, const Bytes& entryId);

}  // namespace fake

namespace fake {

// GetProps over a scripted property map: the values in the asked order, S_OK when all were
// there, MAPI_W_ERRORS_RETURNED otherwise; an injected failure still hands the values back.
HRESULT GetPropsFrom(const Counted& object, const PropMap& props, LPSPropTagArray tags, ULONG flags,
                     ULONG* count, LPSPropValue* values,
                     std::optional<HRESULT> successResult = std::nullopt);

// QueryInterface of a fake: logs the call and answers IID_IUnknown and the fake's own interface.
template <class Interface, class Fake>
HRESULT AnswerQueryInterface(Fake* fake, REFIID own, REFIID riid, void** object) {
    *object = nullptr;
    fake->Enter("QueryInterface " + FormatIid(&riid));
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, own)) return E_NOINTERFACE;
    *object = static_cast<Interface*>(fake);
    fake->AddRef();
    return S_OK;
}

}  // namespace fake

// The IMAPIProp methods the program never calls: logged, and not supported.
#define FAKE_UNUSED_PROP_METHODS(Class)                                               \
    HRESULT Class::SaveChanges(ULONG flags) {                                         \
        Enter("SaveChanges " + Hex(flags));                                           \
        return MAPI_E_NO_SUPPORT;                                                     \
    }                                                                                 \
    HRESULT Class::GetPropList(ULONG flags, LPSPropTagArray* tags) {                  \
        *tags = nullptr;                                                              \
        Enter("GetPropList " + Hex(flags));                                           \
        return MAPI_E_NO_SUPPORT;                                                     \
    }                                                                                 \
    HRESULT Class::SetProps(ULONG, LPSPropValue, LPSPropProblemArray* problems) {     \
        if (problems != nullptr) *problems = nullptr;                                 \
        Enter("SetProps");                                                            \
        return MAPI_E_NO_SUPPORT;                                                     \
    }                                                                                 \
    HRESULT Class::DeleteProps(LPSPropTagArray tags, LPSPropProblemArray* problems) { \
        if (problems != nullptr) *problems = nullptr;                                 \
        Enter("DeleteProps " + FormatTags(tags));                                     \
        return MAPI_E_NO_SUPPORT;                                                     \
    }
