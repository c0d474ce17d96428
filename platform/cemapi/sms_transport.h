// The SMS transport: sends the messages that arrive in an Outbox (see sms_transport.cpp).
#pragma once

#include <cstdint>

#include "store_db.h"

namespace cemapi {

// Inside a write transaction: the message has arrived in an Outbox / has left it or is gone.
bool QueueSend(Database& db, std::int64_t messageId);
bool CancelSend(Database& db, std::int64_t messageId);

// Completes every send that is due now. Returns how many were completed.
int RunDueSends();
// Milliseconds until the next queued send is due (0 if one is due; negative if none queued).
std::int64_t MillisecondsToNextSend();

// The background worker of a process with a logged-on session; counted, so each start needs
// one stop. The last stop joins the thread.
void StartTransportWorker();
void StopTransportWorker();
// Makes the worker look at the queue now (after this process queued a send).
void WakeTransportWorker();

// "fail-next N": the next N sends fail and go back to Drafts. FailNext gives -1 when the
// store cannot be read.
bool SetFailNext(std::int64_t count);
std::int64_t FailNext();

}  // namespace cemapi
