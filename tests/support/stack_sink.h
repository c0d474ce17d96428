// A notification sink for tests, benchmarks and helper processes that keep it on the stack for
// as long as the store may call it: it asks for no other interface and takes no part in
// reference counting; a user writes OnNotify alone.
#pragma once

#include "cemapi.h"

namespace test_support {

class StackSink : public IMAPIAdviseSink {
  public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

}  // namespace test_support
