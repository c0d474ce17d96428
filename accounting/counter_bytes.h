// The file form of the counter record: 40 signed 32-bit little-endian words, whatever the
// host's own byte order and layout.
#pragma once

#include "accounting/counter_record.h"

void EncodeCounterRecord(const CounterRecord* record, BYTE bytes[kCounterBytes]);
void DecodeCounterRecord(const BYTE bytes[kCounterBytes], CounterRecord* record);
