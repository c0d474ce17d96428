// Test fixture for the message store: a temporary device per case, a logged-on session and
// the SMS store (test_support::LogonSms), small functions that make and read messages, and a check
// at the end that no store object or buffer is left alive.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cemapi.h"
#include "sms_logon.h"
#include "temp_device_test.h"

namespace cemapi_test {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const SBinary& binary);
Bytes BytesOf(ULONG size, const void* data);
std::string Hex(const Bytes& bytes);

// A sink that records every notification it is given.
class RecordingSink final : public IMAPIAdviseSink {
  public:
    struct Seen {
        ULONG event = 0;
        ULONG objType = 0;
        Bytes entry;
        Bytes parent;
        Bytes oldParent;
    };
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }  // lives on the test's stack
    ULONG OnNotify(ULONG count, LPNOTIFICATION notifications) override;

    long refs = 1;
    std::vector<Seen> seen;
    std::vector<ULONG> batchSizes;
};

// Runs the process's channel until `done` holds or about ten seconds pass.
bool PumpUntil(const std::function<bool()>& done);
// Runs the channel for whatever is waiting now (and a moment more).
void PumpPending();

class StoreTest : public test_support::TempDeviceTest {
  protected:
    StoreTest() : TempDeviceTest({.prefix = "quorvel-cemapi"}) {}
    void SetUp() override;
    void TearDown() override;
    // Set before SetUp runs to use another profile.
    std::string profile_ = "smartphone5";

    IMAPIFolder* OpenFolder(ULONG folderTag);  // caller releases
    Bytes FolderId(ULONG folderTag);
    // A saved message in the folder: subject, optional body, recipients; its entry id.
    Bytes MakeMessage(ULONG folderTag, std::u16string_view subject,
                      const std::vector<std::u16string>& recipients = {},
                      const std::u16string* body = nullptr);
    IMessage* OpenMessage(const Bytes& entryId);  // caller releases; null when it fails
    // The entry ids of a folder, in table order.
    std::vector<Bytes> EntriesOf(ULONG folderTag);
    HRESULT Move(const Bytes& entryId, ULONG fromTag, ULONG toTag, ULONG flags = MESSAGE_MOVE);

    // Sinks for the cases; they outlive TearDown, which releases the store holding them.
    RecordingSink sink;
    RecordingSink second;

    IMAPISession* session_ = nullptr;
    IMsgStore* store_ = nullptr;
    long buffersBefore_ = 0;
};

}  // namespace cemapi_test
