// The rules a message must meet before it is sent: at least one recipient, every recipient a
// phone number (digits, a leading '+', spaces and '-'), and a text that is more than spaces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The recipients of a To field: the parts between ';', spaces around them dropped, empty parts
// left out.
std::vector<std::u16string> SplitRecipients(std::u16string_view to);

// The recipients joined for a To field: "a; b".
std::u16string JoinRecipients(const std::vector<std::u16string>& recipients);

// At least one digit; otherwise only digits, spaces and '-', and a '+' at the very start.
bool IsPhoneNumber(std::u16string_view number);

// Why a message with these recipients and this text cannot be sent, for the user; empty when it
// can.
std::u16string DraftProblem(const std::vector<std::u16string>& recipients,
                            std::u16string_view text);
