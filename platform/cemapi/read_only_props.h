// The property interface of the objects whose properties the store computes (stores, folders):
// reading them, their list, and the refusals to change them. A subclass says where the values
// come from.
#pragma once

#include "mapi_object.h"
#include "prop_values.h"
#include "store_db.h"

namespace cemapi {

template <class Interface>
class ReadOnlyProps : public MapiObject<Interface> {
  public:
    HRESULT SaveChanges(ULONG) override { return S_OK; }

    HRESULT GetProps(LPSPropTagArray tags, ULONG, ULONG* count, LPSPropValue* values) override {
        if (count == nullptr || values == nullptr) return MAPI_E_INVALID_PARAMETER;
        *count = 0;
        *values = nullptr;
        PropMap props;
        HRESULT hr = Load(&props);
        return hr == S_OK ? BuildPropArray(props, tags, count, values) : hr;
    }

    HRESULT GetPropList(ULONG, LPSPropTagArray* tags) override {
        PropMap props;
        HRESULT hr = Load(&props);
        return hr == S_OK ? BuildTagArray(props, tags) : hr;
    }

    HRESULT OpenProperty(ULONG, LPCIID, ULONG, ULONG, LPUNKNOWN* object) override {
        if (object != nullptr) *object = nullptr;
        return MAPI_E_NO_SUPPORT;
    }

    HRESULT SetProps(ULONG, LPSPropValue, LPSPropProblemArray* problems) override {
        if (problems != nullptr) *problems = nullptr;
        return MAPI_E_NO_ACCESS;
    }

    HRESULT DeleteProps(LPSPropTagArray, LPSPropProblemArray* problems) override {
        if (problems != nullptr) *problems = nullptr;
        return MAPI_E_NO_ACCESS;
    }

  protected:
    // The object's properties as they are now; MAPI_E_OBJECT_DELETED when it is gone.
    virtual HRESULT LoadProps(Database& db, PropMap* props) = 0;

  private:
    HRESULT Load(PropMap* props) {
        Database* db = Db();
        if (db == nullptr) return MAPI_E_CALL_FAILED;
        return LoadProps(*db, props);
    }
};

}  // namespace cemapi
