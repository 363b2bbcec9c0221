// Controllers and their key interfaces.
#pragma once

#include "host/animatable.h"

class Control : public ReferenceTarget {};

// A key record; every kind of key begins with its time.
class IKey {
public:
    TimeValue time = 0;
    DWORD flags = 0;
};

class IBezFloatKey : public IKey {
public:
    float intan = 0, outtan = 0;
    float val = 0;
    float inLength = 0, outLength = 0;
};

// A key track's key access, through Animatable::GetInterface(I_KEYCONTROL).
class IKeyControl {
public:
    virtual ~IKeyControl() = default;
    virtual int GetNumKeys() = 0;
    // Fills the caller's key record of the track's key type.
    virtual void GetKey(int i, IKey* key) = 0;
};

inline IKeyControl* GetKeyControlInterface(Animatable* anim) {
    return static_cast<IKeyControl*>(anim->GetInterface(I_KEYCONTROL));
}
