// What each billing action makes of a record, and readable names for test messages.
#pragma once

#include <string>

#include "accounting/billing_period.h"

std::string Text(const SYSTEMTIME& t);

// The record after `action` at `now`, as the billing rules describe it.
CounterRecord Expected(CounterRecord record, BillingAction action, const SYSTEMTIME& now);

const char* Name(BillingAction action);
