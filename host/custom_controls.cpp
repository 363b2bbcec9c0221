// Control initialisation: the host's custom controls and, on systems other
// than Windows, the common controls. There are no controls to register in
// the stand-in, so it records the calls instead.
#include "host/plugin_api.h"

#ifdef _WIN32

// The host's own controls are not used by the exporter's dialog.
void InitCustomControls(HINSTANCE) {}

#else

#include "host/win32_standin.h"

namespace {
std::vector<ControlInitialisation>& Calls() {
    static std::vector<ControlInitialisation> calls;
    return calls;
}
} // namespace

void InitCustomControls(HINSTANCE hInst) {
    Calls().push_back(ControlInitialisation{ControlInitialisation::CustomControls, hInst});
}

void InitCommonControls() { Calls().push_back(ControlInitialisation{ControlInitialisation::CommonControls, nullptr}); }

const std::vector<ControlInitialisation>& ControlInitialisations() { return Calls(); }

#endif
