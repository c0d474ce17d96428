// Names and store properties of the five special folders.
#include "folder_roles.h"

#include "device/utf16.h"
#include "mapidefs.h"

namespace cemapi {
namespace {

// Three parallel tables, indexed by role number, turn a role into its name or store property, and
// a linear search turns these back into a role. Position alone ties an entry to its role, so the
// tables must keep the order of FolderRole: index 3 is "Deleted Items", PR_IPM_WASTEBASKET_ENTRYID
// and "deleted".
constexpr std::u16string_view kNames[kFolderRoleCount] = {u"Drafts", u"Outbox", u"Inbox",
                                                          u"Deleted Items", u"Sent Items"};
constexpr ULONG kTags[kFolderRoleCount] = {PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID,
                                           PR_CE_IPM_INBOX_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID,
                                           PR_IPM_SENTMAIL_ENTRYID};
// Short names accepted beside the full ones.
constexpr std::u16string_view kShortNames[kFolderRoleCount] = {u"drafts", u"outbox", u"inbox",
                                                               u"deleted", u"sent"};

}  // namespace

std::u16string_view FolderRoleName(int role) {
    // A role outside 0 to 4 gives an empty name and never indexes the table.
    return role >= 0 && role < kFolderRoleCount ? kNames[role] : std::u16string_view{};
}

ULONG FolderRoleTag(int role) {
    return role >= 0 && role < kFolderRoleCount ? kTags[role] : 0;
}

std::optional<int> RoleOfFolderTag(ULONG tag) {
    for (int role = 0; role < kFolderRoleCount; ++role) {
        // The whole tag must match, its type bits included.
        if (kTags[role] == tag) return role;
    }
    return std::nullopt;
}

std::optional<int> RoleNamed(std::u16string_view name) {
    for (int role = 0; role < kFolderRoleCount; ++role) {
        if (device::EqualIgnoringCase(name, kNames[role]) ||
            device::EqualIgnoringCase(name, kShortNames[role])) {
            return role;
        }
    }
    return std::nullopt;
}

}  // namespace cemapi
