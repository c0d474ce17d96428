// The five special folders every store has, numbered as the store keeps them.
#pragma once

#include <optional>
#include <string_view>

#include "windef.h"

namespace cemapi {

enum FolderRole : int {
    kDrafts = 0,
    kOutbox = 1,
    kInbox = 2,
    kDeletedItems = 3,
    kSentItems = 4,
};
constexpr int kFolderRoleCount = 5;

// "Drafts", "Outbox", "Inbox", "Deleted Items", "Sent Items".
std::u16string_view FolderRoleName(int role);
// The store property that holds the folder's entry identifier (PR_CE_IPM_DRAFTS_ENTRYID, ...).
ULONG FolderRoleTag(int role);
// The role whose store property is `tag`, if any.
std::optional<int> RoleOfFolderTag(ULONG tag);
// The role named `name`, ignoring case ("inbox", "Sent Items", "sent", ...).
std::optional<int> RoleNamed(std::u16string_view name);

}  // namespace cemapi
