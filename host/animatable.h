// Root of the host's animatable class tree: identity, sub-animatables,
// interfaces and key search.
#pragma once

#include "host/max_types.h"

class Animatable {
public:
    virtual ~Animatable() = default;

    virtual Class_ID ClassID() = 0;
    virtual SClass_ID SuperClassID() = 0;

    // The animation tree below this animatable.
    virtual int NumSubs() { return 0; }
    virtual Animatable* SubAnim(int /*i*/) { return nullptr; }

    // An interface of this animatable by id, or null. Interfaces obtained
    // here are given back through ReleaseInterface.
    virtual void* GetInterface(ULONG /*id*/) { return nullptr; }
    virtual void ReleaseInterface(ULONG /*id*/, void* /*i*/) {}

    // The time of the next key after t (before t with NEXTKEY_LEFT) of the
    // kinds that flags select; FALSE when there is none. Past the last key
    // the search wraps around to the first.
    virtual BOOL GetNextKeyTime(TimeValue /*t*/, DWORD /*flags*/, TimeValue& /*nt*/) { return FALSE; }
};

class ReferenceTarget : public Animatable {};
