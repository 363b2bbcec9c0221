// Placeholders until the skin bindings land.
#include "model/export_model.h"
#include "skeleton/modifier_search.h"

// Both searches find nothing and both bindings leave the model untouched, whatever node they are
// given.
Modifier* FindSkinModifier(INode*) { return nullptr; }
Modifier* FindPhysiqueModifier(INode*) { return nullptr; }
void ExportModel::BindSkin(INode*, Modifier*, int) {}
void ExportModel::BindPhysique(INode*, Modifier*, int) {}
