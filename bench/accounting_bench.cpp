// Usage accounting figures: the segment count of GSM and non-GSM texts of 1, 160 and 1999
// units (non-GSM from the first unit, and GSM up to a last non-GSM unit), and the billing
// check when the stored date is already today.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounting/billing_period.h"
#include "accounting/counter_record.h"
#include "accounting/message_length.h"
#include "device/clock.h"
#include "device/root.h"
#include "temp_device.h"

namespace {

std::u16string Text(size_t length, bool gsm) {
    const std::u16string gsmSample = u"Hello, see you at 8? {ok} \u00E9\u00E7\u20AC ";
    const std::u16string otherSample = u"\u041F\u0440\u0438\u0432\u0435\u0442 hello ";
    const std::u16string& sample = gsm ? gsmSample : otherSample;
    std::u16string text;
    while (text.size() < length) {
        text += sample;
    }
    text.resize(length);
    return text;
}

// `lastNonGsm`: a GSM text whose last unit is Cyrillic, the longest scan before the switch.
void CountSegmentsBench(benchmark::State& state, bool gsm, bool lastNonGsm = false) {
    std::u16string body = Text(static_cast<size_t>(state.range(0)), gsm);
    if (lastNonGsm) {
        body.back() = u'\u0416';
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(CountSegments(nullptr, 0, body.data(), body.size()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CountSegmentsGsm(benchmark::State& state) {
    CountSegmentsBench(state, true);
}
void BM_CountSegmentsNonGsm(benchmark::State& state) {
    CountSegmentsBench(state, false);
}
BENCHMARK(BM_CountSegmentsGsm)->Arg(1)->Arg(160)->Arg(1999);
void BM_CountSegmentsNonGsmLast(benchmark::State& state) {
    CountSegmentsBench(state, true, true);
}
BENCHMARK(BM_CountSegmentsNonGsm)->Arg(1)->Arg(160)->Arg(1999);
BENCHMARK(BM_CountSegmentsNonGsmLast)->Arg(1)->Arg(160)->Arg(1999);

// The check at every check point on a day that has already been brought up to date.
void BM_CheckBillingPeriodSameDay(benchmark::State& state) {
    test_support::TempDevice device({.prefix = "quorvel-accounting-bench", .profile = nullptr});
    if (!device.ok()) {
        state.SkipWithError(device.error().c_str());
        return;
    }
    SYSTEMTIME now{};
    now.wYear = 2007;
    now.wMonth = 3;
    now.wDay = 15;
    now.wHour = 12;
    device.FreezeClock(now);
    SetDefaults(&counterRecord);
    for (auto _ : state) {
        CheckBillingPeriod();
        benchmark::DoNotOptimize(counterRecord.day);
    }
}
BENCHMARK(BM_CheckBillingPeriodSameDay);

}  // namespace
