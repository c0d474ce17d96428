// The messaging interface: property values and tags, rows and row sets, entry lists,
// notifications, and the interfaces of sessions, stores, folders, messages and tables.
#pragma once

#include "mapicode.h"
#include "unknwn.h"
#include "windef.h"

// Describes the messaging interface as tagged data plus abstract objects. A property is a 32-bit
// tag with a union value; properties are gathered into rows, and rows into row sets and address
// lists. A session opens stores, and stores and folders open folders and messages, with the object
// to open named by an entry identifier of explicit length. Tables list what a container holds, and
// a sink registered with a store receives notifications. Records ending in a one-element array are
// really longer, and the CbNew macros compute their size.
typedef ULONG FLAGS;
typedef LONG SCODE;

// Flags.
#define MAPI_UNICODE 0x80000000u
#define MAPI_MODIFY 0x00000001u
#define MAPI_CREATE 0x00000002u
#define MAPI_DEFERRED_ERRORS 0x00000008u
#define MAPI_BEST_ACCESS 0x00000010u
// Flag values repeat between methods: MAPI_MODIFY, MESSAGE_MOVE, KEEP_OPEN_READONLY,
// TBL_ALL_COLUMNS and SUPPRESS_RECEIPT are all 1. A flag has its meaning only in the method it
// belongs to, and the compiler accepts a wrong one silently.
#define MESSAGE_MOVE 0x00000001u
#define MESSAGE_DIALOG 0x00000002u
#define KEEP_OPEN_READONLY 0x00000001u
#define KEEP_OPEN_READWRITE 0x00000002u
#define FORCE_SAVE 0x00000004u
#define MODRECIP_ADD 0x00000002u
#define MODRECIP_MODIFY 0x00000004u
#define MODRECIP_REMOVE 0x00000008u
#define TBL_ALL_COLUMNS 0x00000001u
#define BOOKMARK_BEGINNING 0u
#define BOOKMARK_CURRENT 1u
#define BOOKMARK_END 2u
#define CLEAR_READ_FLAG 0x00000004u
#define SUPPRESS_RECEIPT 0x00000001u

// Object types.
#define MAPI_STORE 0x00000001u
#define MAPI_ADDRBOOK 0x00000002u
#define MAPI_FOLDER 0x00000003u
#define MAPI_ABCONT 0x00000004u
#define MAPI_MESSAGE 0x00000005u
#define MAPI_MAILUSER 0x00000006u
#define MAPI_ATTACH 0x00000007u

// Notification events.
#define fnevCriticalError 0x00000001u
// Event values are single bits, so several can be joined with | into the eventMask of
// IMsgStore::Advise.
#define fnevNewMail 0x00000002u
#define fnevObjectCreated 0x00000004u
#define fnevObjectDeleted 0x00000008u
#define fnevObjectModified 0x00000010u
#define fnevObjectMoved 0x00000020u
#define fnevObjectCopied 0x00000040u

// Message flags.
#define MSGFLAG_READ 0x00000001u
#define MSGFLAG_UNMODIFIED 0x00000002u
#define MSGFLAG_SUBMIT 0x00000004u
#define MSGFLAG_UNSENT 0x00000008u
#define MSGFLAG_FROMME 0x00000020u

// Recipient types.
#define MAPI_ORIG 0u
// Recipient types are plain numbers, not bits: MAPI_BCC equals MAPI_TO | MAPI_CC, so compare them
// with ==.
#define MAPI_TO 1u
#define MAPI_CC 2u
#define MAPI_BCC 3u

// Property types and tags.
#define PT_UNSPECIFIED 0x0000u
#define PT_NULL 0x0001u
#define PT_I2 0x0002u
#define PT_LONG 0x0003u
#define PT_R4 0x0004u
#define PT_DOUBLE 0x0005u
#define PT_CURRENCY 0x0006u
#define PT_APPTIME 0x0007u
#define PT_ERROR 0x000Au
#define PT_BOOLEAN 0x000Bu
#define PT_OBJECT 0x000Du
#define PT_I8 0x0014u
#define PT_STRING8 0x001Eu
#define PT_UNICODE 0x001Fu
#define PT_SYSTIME 0x0040u
#define PT_CLSID 0x0048u
#define PT_BINARY 0x0102u

#define PROP_TYPE_MASK 0x0000FFFFu
// The low half of a tag is its type: PR_SUBJECT_W, 0x0037001F, gives 0x001F, which is PT_UNICODE.
#define PROP_TYPE(tag) (static_cast<ULONG>(tag) & PROP_TYPE_MASK)
#define PROP_ID(tag) (static_cast<ULONG>(tag) >> 16)
// The type is not masked before it is joined in, so a value above 0xFFFF would change the id.
// PROP_TAG(PT_UNICODE, 0x0037) gives 0x0037001F.
#define PROP_TAG(type, id) ((static_cast<ULONG>(id) << 16) | static_cast<ULONG>(type))
// Keeps the id and swaps the type: PR_SUBJECT_W changed to PT_ERROR gives 0x0037000A, the form in
// which MAPI reports a property it could not return.
#define CHANGE_PROP_TYPE(tag, type) \
    ((static_cast<ULONG>(tag) & 0xFFFF0000u) | static_cast<ULONG>(type))

#define PR_NULL PROP_TAG(PT_NULL, 0)
#define PR_ENTRYID 0x0FFF0102u
#define PR_OBJECT_TYPE 0x0FFE0003u
#define PR_RECORD_KEY 0x0FF90102u
#define PR_PARENT_ENTRYID 0x0E090102u
#define PR_DISPLAY_NAME_W 0x3001001Fu
#define PR_ADDRTYPE_W 0x3002001Fu
#define PR_EMAIL_ADDRESS_W 0x3003001Fu
#define PR_SUBJECT_W 0x0037001Fu
#define PR_BODY_W 0x1000001Fu
#define PR_MESSAGE_CLASS_W 0x001A001Fu
#define PR_MESSAGE_FLAGS 0x0E070003u
#define PR_MSG_STATUS 0x0E170003u
#define PR_MESSAGE_SIZE 0x0E080003u
#define PR_LAST_MODIFICATION_TIME 0x30080040u
#define PR_MESSAGE_DELIVERY_TIME 0x0E060040u
#define PR_CLIENT_SUBMIT_TIME 0x00390040u
#define PR_SENDER_NAME_W 0x0C1A001Fu
#define PR_SENDER_EMAIL_ADDRESS_W 0x0C1F001Fu
#define PR_RECIPIENT_TYPE 0x0C150003u
#define PR_ROWID 0x30000003u
#define PR_CONTENT_COUNT 0x36020003u
#define PR_CONTENT_UNREAD 0x36030003u
#define PR_IPM_SUBTREE_ENTRYID 0x35E00102u
#define PR_IPM_OUTBOX_ENTRYID 0x35E20102u
#define PR_IPM_WASTEBASKET_ENTRYID 0x35E30102u
#define PR_IPM_SENTMAIL_ENTRYID 0x35E40102u
// The ids of this tag and the inbox tag below, 0x8104 and 0x8106, lie above 0x8000, in the range
// MAPI sets apart for named properties.
#define PR_CE_IPM_DRAFTS_ENTRYID 0x81040102u
#define PR_CE_IPM_INBOX_ENTRYID 0x81060102u

// Counted bytes without a terminator; zeros may occur inside, so text functions must not be used
// on them. Copying the record copies only the pointer.
struct SBinary {
    ULONG cb;
    LPBYTE lpb;
};
typedef SBinary* LPSBinary;

// As ENTRYLIST each element is the entry identifier of one message, which lets a folder copy,
// delete or mark several messages in one call.
struct SBinaryArray {
    ULONG cValues;
    SBinary* lpbin;
};
typedef SBinaryArray ENTRYLIST;
typedef SBinaryArray* LPENTRYLIST;

// Only the head of an identifier whose true length travels beside it as a byte count.
// sizeof(ENTRYID) is 5 and says nothing about that length.
struct ENTRYID {
    BYTE abFlags[4];
    BYTE ab[1];
};
typedef ENTRYID* LPENTRYID;

struct SWStringArray {
    ULONG cValues;
    LPWSTR* lppszW;
};

// Nothing in the union tells which member is valid; PROP_TYPE of the tag beside it decides: l for
// PT_LONG, ft for PT_SYSTIME, lpszW for PT_UNICODE, bin for PT_BINARY, err for PT_ERROR. Check the
// type before reading, or an error code may be taken for a pointer.
union __UPV {
    SHORT i;
    LONG l;
    ULONG ul;
    float flt;
    double dbl;
    // For PT_BOOLEAN: 16 bits wide, unlike the int-sized BOOL, so reading another member instead
    // would pick up bytes that were never set.
    USHORT b;
    double at;
    FILETIME ft;
    LPSTR lpszA;
    SBinary bin;
    LPWSTR lpszW;
    GUID* lpguid;
    LARGE_INTEGER li;
    SWStringArray MVszW;
    SCODE err;
    LONG x;
};

struct SPropValue {
    ULONG ulPropTag;
    // Fills the head to 8 bytes, so that Value starts at offset 8 even where 64-bit members need
    // only 4-byte alignment.
    ULONG dwAlignPad;
    union __UPV Value;
};
typedef SPropValue* LPSPropValue;

struct SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[1];
};
typedef SPropTagArray* LPSPropTagArray;

// An SPropTagArray with room for n tags, laid out like SPropTagArray.
#define SizedSPropTagArray(n, name) \
    struct _SPropTagArray_##name {  \
        ULONG cValues;              \
        ULONG aulPropTag[n];        \
    } name
// Starts from offsetof, not sizeof, because sizeof already counts one tag. Three tags need 4 + 3 *
// 4 = 16 bytes.
#define CbNewSPropTagArray(n) (offsetof(SPropTagArray, aulPropTag) + (n) * sizeof(ULONG))

// One property that failed inside a call that may have succeeded as a whole; ulIndex is its
// position in the array the caller passed.
struct SPropProblem {
    ULONG ulIndex;
    ULONG ulPropTag;
    SCODE scode;
};
struct SPropProblemArray {
    ULONG cProblem;
    SPropProblem aProblem[1];
};
typedef SPropProblemArray* LPSPropProblemArray;

// Has the same layout as ADRENTRY: a spare ULONG, a count and a property pointer. MAPI code relies
// on this to treat the rows of a recipient table as an address list, so change both records
// together.
struct SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    LPSPropValue lpProps;
};
typedef SRow* LPSRow;

struct SRowSet {
    ULONG cRows;
    SRow aRow[1];
};
typedef SRowSet* LPSRowSet;
// Covers the row headers only. The property array behind each lpProps is a separate allocation,
// which is why a row set is released with FreeProws and not with MAPIFreeBuffer alone.
#define CbNewSRowSet(n) (offsetof(SRowSet, aRow) + (n) * sizeof(SRow))

struct ADRENTRY {
    ULONG ulReserved1;
    ULONG cValues;
    LPSPropValue rgPropVals;
};
struct ADRLIST {
    ULONG cEntries;
    ADRENTRY aEntries[1];
};
typedef ADRLIST* LPADRLIST;
#define CbNewADRLIST(n) (offsetof(ADRLIST, aEntries) + (n) * sizeof(ADRENTRY))

struct MAPIERROR {
    ULONG ulVersion;
    LPWSTR lpszError;
    LPWSTR lpszComponent;
    ULONG ulLowLevelError;
    ULONG ulContext;
};
typedef MAPIERROR* LPMAPIERROR;

// Each identifier is a pair of size and pointer. The old identifiers have a meaning for moved and
// copied objects; for other events look at the sizes before using the pointers.
struct OBJECT_NOTIFICATION {
    ULONG cbEntryID;
    LPENTRYID lpEntryID;
    ULONG ulObjType;
    ULONG cbParentID;
    LPENTRYID lpParentID;
    ULONG cbOldID;
    LPENTRYID lpOldID;
    ULONG cbOldParentID;
    LPENTRYID lpOldParentID;
    LPSPropTagArray lpPropTagArray;
};

struct NEWMAIL_NOTIFICATION {
    ULONG cbEntryID;
    LPENTRYID lpEntryID;
    ULONG cbParentID;
    LPENTRYID lpParentID;
    ULONG ulFlags;
    LPWSTR lpszMessageClass;
    ULONG ulMessageFlags;
};

struct ERROR_NOTIFICATION {
    ULONG cbEntryID;
    LPENTRYID lpEntryID;
    SCODE scode;
    ULONG ulFlags;
    LPMAPIERROR lpMAPIError;
};

// ulEventType selects the member of info: err for fnevCriticalError, newmail for fnevNewMail, and
// obj for the object events.
struct NOTIFICATION {
    ULONG ulEventType;
    ULONG ulAlignPad;
    union {
        ERROR_NOTIFICATION err;
        NEWMAIL_NOTIFICATION newmail;
        OBJECT_NOTIFICATION obj;
    } info;
};
typedef NOTIFICATION* LPNOTIFICATION;

// inline gives the whole program one object for each identifier, so the header can define them in
// many source files without duplicate symbols.
inline constexpr IID IID_IMAPISession = {
    0x00020300, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IMAPITable = {
    0x00020301, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IMAPIAdviseSink = {
    0x00020302, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IMAPIProp = {
    0x00020303, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IMsgStore = {
    0x00020306, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IMessage = {
    0x00020307, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IMAPIContainer = {
    0x0002030B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IMAPIFolder = {
    0x0002030C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The store calls OnNotify with an array, so a sink has to walk all notificationCount entries.
// What the entries point to belongs to the caller; copy whatever is needed after the return.
struct IMAPIAdviseSink : IUnknown {
    STDMETHOD_(ULONG, OnNotify)(ULONG notificationCount, LPNOTIFICATION notifications) PURE;

  protected:
    ~IMAPIAdviseSink() = default;
};
typedef IMAPIAdviseSink* LPMAPIADVISESINK;

// Stays an incomplete type here: pointers to it can be passed on, but nothing can be called
// through them.
struct IMAPIProgress;
typedef IMAPIProgress* LPMAPIPROGRESS;

// Choose the columns first, then position, then read. QueryRows starts at the current row and
// moves past the rows it returns; the end shows as a successful call with zero rows, so a loop
// must test cRows as well as the result. The caller frees each row set, the empty one too.
struct IMAPITable : IUnknown {
    STDMETHOD(SetColumns)(LPSPropTagArray columns, ULONG flags) PURE;
    STDMETHOD(QueryColumns)(ULONG flags, LPSPropTagArray* columns) PURE;
    STDMETHOD(GetRowCount)(ULONG flags, ULONG* count) PURE;
    STDMETHOD(SeekRow)(ULONG bookmark, LONG rowCount, LONG* rowsSought) PURE;
    STDMETHOD(QueryPosition)(ULONG* row, ULONG* numerator, ULONG* denominator) PURE;
    STDMETHOD(QueryRows)(LONG rowCount, ULONG flags, LPSRowSet* rows) PURE;

  protected:
    ~IMAPITable() = default;
};
typedef IMAPITable* LPMAPITABLE;

struct IMAPIProp : IUnknown {
    STDMETHOD(SaveChanges)(ULONG flags) PURE;
    // Values come back in the order of the requested tags. A missing property keeps its place with
    // type PT_ERROR, and the call then returns a warning that counts as success, so test each tag.
    // The caller frees the array with MAPIFreeBuffer.
    STDMETHOD(GetProps)(LPSPropTagArray tags, ULONG flags, ULONG* count, LPSPropValue* values) PURE;
    STDMETHOD(GetPropList)(ULONG flags, LPSPropTagArray* tags) PURE;
    // Used for values too large for GetProps, usually with IID_IStream. The result is typed
    // LPUNKNOWN but is the interface named by iid, and the caller must release it.
    STDMETHOD(OpenProperty)
    (ULONG tag, LPCIID iid, ULONG interfaceOptions, ULONG flags, LPUNKNOWN* object) PURE;
    STDMETHOD(SetProps)(ULONG count, LPSPropValue values, LPSPropProblemArray* problems) PURE;
    STDMETHOD(DeleteProps)(LPSPropTagArray tags, LPSPropProblemArray* problems) PURE;

  protected:
    ~IMAPIProp() = default;
};
typedef IMAPIProp* LPMAPIPROP;

struct IMessage : IMAPIProp {
    STDMETHOD(GetRecipientTable)(ULONG flags, LPMAPITABLE* table) PURE;
    // With flags 0 the given list replaces all recipients; the MODRECIP flags add, change or
    // remove single ones.
    STDMETHOD(ModifyRecipients)(ULONG flags, LPADRLIST recipients) PURE;
    STDMETHOD(SubmitMessage)(ULONG flags) PURE;
    STDMETHOD(SetReadFlag)(ULONG flags) PURE;

  protected:
    ~IMessage() = default;
};
typedef IMessage* LPMESSAGE;

struct IMAPIContainer : IMAPIProp {
    STDMETHOD(GetContentsTable)(ULONG flags, LPMAPITABLE* table) PURE;
    STDMETHOD(GetHierarchyTable)(ULONG flags, LPMAPITABLE* table) PURE;
    // objectType receives MAPI_FOLDER, MAPI_MESSAGE or another object type; check it before
    // casting object to the matching interface.
    STDMETHOD(OpenEntry)
    (ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags, ULONG* objectType,
     LPUNKNOWN* object) PURE;

  protected:
    ~IMAPIContainer() = default;
};
typedef IMAPIContainer* LPMAPICONTAINER;

struct IMAPIFolder : IMAPIContainer {
    STDMETHOD(CreateMessage)(LPCIID iid, ULONG flags, LPMESSAGE* message) PURE;
    // Copies unless MESSAGE_MOVE is given. destinationFolder is untyped, so iid has to name the
    // interface it really points to.
    STDMETHOD(CopyMessages)
    (LPENTRYLIST messages, LPCIID iid, LPVOID destinationFolder, ULONG_PTR uiParam,
     LPMAPIPROGRESS progress, ULONG flags) PURE;
    STDMETHOD(DeleteMessages)
    (LPENTRYLIST messages, ULONG_PTR uiParam, LPMAPIPROGRESS progress, ULONG flags) PURE;
    STDMETHOD(SetReadFlags)
    (LPENTRYLIST messages, ULONG_PTR uiParam, LPMAPIPROGRESS progress, ULONG flags) PURE;

  protected:
    ~IMAPIFolder() = default;
};
typedef IMAPIFolder* LPMAPIFOLDER;

struct IMsgStore : IMAPIProp {
    // The number stored in connection is the only key to end the registration; keep it for
    // Unadvise.
    STDMETHOD(Advise)
    (ULONG entryIdSize, LPENTRYID entryId, ULONG eventMask, LPMAPIADVISESINK sink,
     ULONG* connection) PURE;
    STDMETHOD(Unadvise)(ULONG connection) PURE;
    // One object can have identifiers that differ in their bytes, so equality is asked of the
    // store and not found with memcmp. The answer is in result; the return value only tells
    // whether the comparison worked.
    STDMETHOD(CompareEntryIDs)
    (ULONG size1, LPENTRYID entryId1, ULONG size2, LPENTRYID entryId2, ULONG flags,
     ULONG* result) PURE;
    STDMETHOD(OpenEntry)
    (ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags, ULONG* objectType,
     LPUNKNOWN* object) PURE;

  protected:
    ~IMsgStore() = default;
};
typedef IMsgStore* LPMDB;

struct IMAPISession : IUnknown {
    STDMETHOD(GetMsgStoresTable)(ULONG flags, LPMAPITABLE* table) PURE;
    STDMETHOD(OpenMsgStore)
    (ULONG_PTR uiParam, ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags,
     LPMDB* store) PURE;
    STDMETHOD(OpenEntry)
    (ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags, ULONG* objectType,
     LPUNKNOWN* object) PURE;
    STDMETHOD(CompareEntryIDs)
    (ULONG size1, LPENTRYID entryId1, ULONG size2, LPENTRYID entryId2, ULONG flags,
     ULONG* result) PURE;
    STDMETHOD(Logoff)(ULONG_PTR uiParam, ULONG flags, ULONG reserved) PURE;

  protected:
    ~IMAPISession() = default;
};
typedef IMAPISession* LPMAPISESSION;
