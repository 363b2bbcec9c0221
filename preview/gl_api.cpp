#include "preview/gl_api.h"

#include <dlfcn.h>

namespace {

// The library's name with its ABI version, as Debian's libosmesa6 installs it.
const char* const kLibrary = "libOSMesa.so.8";

struct LoadedApi {
    GlApi api;
    std::string error; // empty when every function was found
};

LoadedApi Load() {
    LoadedApi loaded;
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        loaded.error = std::string("cannot load the off-screen renderer: ") + (reason ? reason : kLibrary);
        return loaded;
    }
    // The symbol's address into the member of its own type.
#define MS3D_GL_LOOKUP(name)                                                                                           \
    loaded.api.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                      \
    if (!loaded.api.name && loaded.error.empty())                                                                      \
        loaded.error = std::string("the off-screen renderer ") + kLibrary + " lacks " #name;
    MS3D_GL_FUNCTIONS(MS3D_GL_LOOKUP)
#undef MS3D_GL_LOOKUP
    return loaded;
}

} // namespace

const GlApi* LoadGlApi(std::string* error) {
    // Loaded once per process, on first use; thread-safe by the language.
    static const LoadedApi loaded = Load();
    if (!loaded.error.empty()) {
        *error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}
