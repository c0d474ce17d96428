// The scripted messaging fake: a store described by a script, calls logged in order with their
// key arguments, any single call made to fail, and every object and buffer accounted for.
//
// Log lines read "<object> <Method> <arguments>", e.g. "contents:Inbox QueryRows 1 0"; the
// objects are session, stores (the stores table), store, folder:<name>, contents:<folder>,
// message:<name>, body:<message>, recipients:<message>. Tags and flags are written in
// hexadecimal, entry identifiers as their text when it is printable.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cemapi.h"

namespace fake {

using Bytes = std::vector<BYTE>;
Bytes Id(std::string_view text);

struct Error {
    SCODE code;
};
// A property value: binary, text, 32-bit number, time, or an error in place of the value.
using Prop = std::variant<Bytes, std::u16string, ULONG, FILETIME, Error>;
using PropMap = std::map<ULONG, Prop>;

struct Message {
    std::string name;  // for the log
    Bytes entryId;     // the identifier it is opened by; PR_ENTRYID in props may differ
    PropMap props;
    std::optional<std::u16string> body;      // none: OpenProperty(PR_BODY_W) fails
    std::u16string bodyTrailer;              // units the stream delivers after the text's zero
    std::optional<ULONG> reportedReadBytes;  // what Read reports; default: the bytes copied
    std::vector<PropMap> recipients;
    std::optional<HRESULT> getPropsResult;  // result of a successful GetProps, if not the usual
};

struct Folder {
    std::string name;
    Bytes entryId;
    std::vector<Message> messages;
};

struct StoreRow {
    std::u16string displayName;
    bool nameIsError = false;
    Bytes entryId;
};

struct Script {
    std::vector<StoreRow> storeRows;
    PropMap storeProps;  // the store's own properties: the five folder identifiers
    std::vector<Folder> folders;
    ULONG adviseConnection = 7;
};

// The script the fake serves; tests fill and change it.
Script& CurrentScript();

// Forgets the script, the log, the faults and every object.
void Reset();

// A device with the stores "ActiveSync", "SMS" and ".DEFAULT" (the latter two open the same
// store) and the five special folders Drafts, Outbox,
// Inbox, Deleted, Sent (identifiers "fld-drafts" ... "fld-sent"), all empty.
void UseStandardStore();

Folder& FolderNamed(std::string_view name);

// A message with all six message columns; subject as given, the other texts fixed.
Message SmsMessage(std::string_view name, std::u16string_view subject, ULONG flags = MSGFLAG_READ);
PropMap Recipient(std::u16string_view address, ULONG type = MAPI_TO);

// Makes the occurrence-th call (1 = the first; 0 = every one) whose log line starts with
// `linePrefix` return `result`. A failed GetProps still hands back its values.
void Fail(std::string linePrefix, HRESULT result = E_FAIL, int occurrence = 1);

// Called with each log line as the call is made, before the fake does its work; lets a test
// look at the program's state at that moment. Reset removes it.
void SetCallObserver(std::function<void(const std::string& line)> observer);

const std::vector<std::string>& Log();
void ClearLog();
// The log lines that start with `prefix`, in order.
std::vector<std::string> LogLinesStartingWith(std::string_view prefix);

// Fake objects handed out and not yet released to 0.
long LiveObjects();
// Misuse seen: releases past 0, calls on released objects.
const std::vector<std::string>& Errors();

// The sink the store holds after a successful Advise, none after Unadvise.
IMAPIAdviseSink* AdvisedSink();

}  // namespace fake
