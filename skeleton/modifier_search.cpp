// Modifier search: walks a node's pipeline from its object reference down
// through every derived object, trying each stack's modifiers top first, and
// returns the first modifier of the sought class.
#include "skeleton/modifier_search.h"

#include "host/max_types.h"

namespace {

Modifier* FindModifier(INode* node, const Class_ID& sought) {
    if (!node)
        return nullptr;
    Object* obj = node->GetObjectRef();
    // Only an object whose super class says so holds a modifier stack; the
    // stack beneath a referenced or instanced object is another derived
    // object, tried after every modifier of the outer one.
    while (obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
        auto* derived = static_cast<IDerivedObject*>(obj);
        // The count is read afresh each step, as the host may report it.
        for (int i = 0; i < derived->NumModifiers(); ++i) {
            Modifier* modifier = derived->GetModifier(i);
            if (modifier && modifier->ClassID() == sought)
                return modifier;
        }
        obj = derived->GetObjRef();
    }
    return nullptr;
}

} // namespace

Modifier* FindSkinModifier(INode* node) { return FindModifier(node, SKIN_CLASSID); }

Modifier* FindPhysiqueModifier(INode* node) { return FindModifier(node, PHYSIQUE_CLASS_ID); }
