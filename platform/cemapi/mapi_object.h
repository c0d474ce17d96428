// The reference-counted base of every object the store hands out, and the count of live ones.
#pragma once

#include <atomic>

#include "mapidefs.h"

namespace cemapi {

std::atomic<long>& LiveObjectCounter();

// Implements IUnknown for one interface: created with one reference, destroyed at the last
// Release. QueryInterface answers the identifiers that Answers() accepts.
template <class Interface>
class MapiObject : public Interface {
  public:
    MapiObject() { LiveObjectCounter().fetch_add(1, std::memory_order_relaxed); }
    MapiObject(const MapiObject&) = delete;
    MapiObject& operator=(const MapiObject&) = delete;
    virtual ~MapiObject() { LiveObjectCounter().fetch_sub(1, std::memory_order_relaxed); }

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !Answers(riid)) return E_NOINTERFACE;
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override {
        ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

  protected:
    virtual bool Answers(REFIID riid) const = 0;

  private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace cemapi
