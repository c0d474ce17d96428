// The send ledger: which folder moves count, and the booking of a message's charge on the
// day, period and lifetime totals.
#pragma once

#include <cstdint>

// How one move between folders is treated.
enum class MoveKind { None, Add, Withdraw };

// Folder slots: 0 Drafts (also any folder that is none of the five), 1 Outbox, 2 Inbox,
// 3 Deleted Items, 4 Sent Items. Drafts to Outbox adds, Outbox to Drafts withdraws.
MoveKind ClassifyMove(int oldSlot, int newSlot);

// Adds or withdraws segments x recipients on the stored day's slot, the period and the
// lifetime total, in memory. Arithmetic saturates at the 32-bit limits; a withdrawal leaves
// no total below 0.
void ApplyCharge(MoveKind kind, int32_t segmentCount, int32_t recipientCount);

// Billing check, ApplyCharge, refresh of the main window if it is open, save.
void BookCharge(MoveKind kind, int32_t segmentCount, int32_t recipientCount);
