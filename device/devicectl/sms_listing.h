// How devicectl sms shows messages: one line each, or JSON.
#pragma once

#include <string>
#include <vector>

#include "device/message_store.h"

namespace devicectl {

// "ID  FOLDER  STATE  PEER  TEXT": STATE is "read" or "unread"; PEER the sender, or the
// recipients joined by ','; line ends in the text are shown as "\n".
std::string SmsLine(const device::SmsRecord& record);

// {"id":..,"folder":..,"read":..,"text":..,"subject":..,"body":..,"from":..,"to":[..],
//  "modified":..,"delivered":..} with times as "YYYY-MM-DDThh:mm:ssZ" or null.
std::string SmsJson(const device::SmsRecord& record);
std::string SmsJsonArray(const std::vector<device::SmsRecord>& records);

}  // namespace devicectl
