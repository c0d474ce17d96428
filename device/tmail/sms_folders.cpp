// The SMS folders.
#include "sms_folders.h"

#include "mapidefs.h"

namespace {

// Maps each SmsFolder to its title and store property through one table indexed by the enum value,
// and steps round the folders in that order.
struct FolderInfo {
    LPCWSTR title;
    ULONG tag;
};

// The rows must follow the order of SmsFolder, because Info indexes without a check.
constexpr FolderInfo kFolders[kSmsFolderCount] = {
    {u"Inbox", PR_CE_IPM_INBOX_ENTRYID},
    {u"Drafts", PR_CE_IPM_DRAFTS_ENTRYID},
    {u"Outbox", PR_IPM_OUTBOX_ENTRYID},
    {u"Sent Items", PR_IPM_SENTMAIL_ENTRYID},
    {u"Deleted Items", PR_IPM_WASTEBASKET_ENTRYID},
};

const FolderInfo& Info(SmsFolder folder) {
    return kFolders[static_cast<int>(folder)];
}

}  // namespace

LPCWSTR SmsFolderTitle(SmsFolder folder) {
    return Info(folder).title;
}

ULONG SmsFolderTag(SmsFolder folder) {
    return Info(folder).tag;
}

SmsFolder NextSmsFolder(SmsFolder folder) {
    return static_cast<SmsFolder>((static_cast<int>(folder) + 1) % kSmsFolderCount);
}

SmsFolder PreviousSmsFolder(SmsFolder folder) {
    // Adding the count first avoids a negative remainder: from 0, (0 + 5 - 1) % 5 = 4.
    return static_cast<SmsFolder>((static_cast<int>(folder) + kSmsFolderCount - 1) %
                                  kSmsFolderCount);
}
