// What the host asks of a plug-in at load, with the answers it must get.
#include "winhost/plugin_library.h"

#include <cstring>
#include <memory>

namespace {

typedef const MCHAR* (*LibDescriptionFn)();
typedef int (*LibNumberClassesFn)();
typedef ClassDesc* (*LibClassDescFn)(int);
typedef ULONG (*LibVersionFn)();

// A null text counts as a mismatch, so strcmp is not reached with a null pointer.
bool SameText(const MCHAR* text, const char* expected) { return text && std::strcmp(text, expected) == 0; }

// Callers build this detail whether or not their check passes, so null must become a word:
// constructing a std::string from a null pointer is undefined.
std::string Quoted(const MCHAR* text) { return text ? "'" + std::string(text) + "'" : std::string("null"); }

template <class Fn>
Fn Lookup(HMODULE module, const char* name) {
    // The step through void* keeps compilers from warning about a cast between unrelated function
    // types. A name that isn't exported stays null, which Load tests before calling anything.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

// Exporters from CreateExporter run code inside this library, so they must be deleted before this
// object goes.
PluginLibrary::~PluginLibrary() {
    if (module)
        FreeLibrary(module);
}

// Failures that leave nothing to call return false at once; a wrong text, count or version is just
// reported, and the result is still true. On an early return the handle stays in module for the
// destructor to free.
bool PluginLibrary::Load(const std::string& path, CheckReport& report) {
    module = LoadLibraryA(path.c_str());
    if (!report.Check(module != nullptr, "LoadLibrary " + path, "error " + std::to_string(GetLastError())))
        return false;

    const auto description = Lookup<LibDescriptionFn>(module, "LibDescription");
    const auto numberClasses = Lookup<LibNumberClassesFn>(module, "LibNumberClasses");
    const auto classDesc = Lookup<LibClassDescFn>(module, "LibClassDesc");
    const auto version = Lookup<LibVersionFn>(module, "LibVersion");
    if (!report.Check(description && numberClasses && classDesc && version, "four exports found by name"))
        return false;

    report.Check(SameText(description(), "Exports a scene to ms3d format"), "LibDescription",
                 "gave " + Quoted(description()));
    report.Check(numberClasses() == 1, "LibNumberClasses", "gave " + std::to_string(numberClasses()));
    report.Check(version() == VERSION_3DSMAX, "LibVersion", "gave " + std::to_string(version()));
    // With one class, 0 is the sole valid index; 1 and -1 are its nearest neighbours on either
    // side.
    report.Check(classDesc(1) == nullptr && classDesc(-1) == nullptr, "LibClassDesc of 1 and -1 is null");
    descriptor = classDesc(0);
    if (!report.Check(descriptor != nullptr, "LibClassDesc of 0"))
        return false;
    CheckDescriptor(report);
    CheckExporterTexts(report);
    return true;
}

void PluginLibrary::CheckDescriptor(CheckReport& report) const {
    report.Check(descriptor->IsPublic() == 1, "descriptor IsPublic");
    report.Check(SameText(descriptor->ClassName(), "CMs3dExporter"), "descriptor ClassName",
                 "gave " + Quoted(descriptor->ClassName()));
    report.Check(descriptor->SuperClassID() == SCENE_EXPORT_CLASS_ID, "descriptor SuperClassID");
    report.Check(descriptor->ClassID() == Class_ID(0x41DDC13F, 0x4B13A0FA), "descriptor ClassID");
    report.Check(descriptor->Category() == nullptr, "descriptor Category is null",
                 "gave " + Quoted(descriptor->Category()));
    // The cast is unchecked and holds only if the plug-in's descriptor really is a ClassDesc2,
    // whose extra methods are called next.
    ClassDesc2* described = static_cast<ClassDesc2*>(descriptor);
    report.Check(SameText(described->InternalName(), "CMs3dExporter"), "descriptor InternalName");
    report.Check(described->HInstance() == module, "descriptor HInstance is the library's module handle");
}

void PluginLibrary::CheckExporterTexts(CheckReport& report) const {
    // Deleted on return from this method, while the library that holds its code is still loaded.
    const std::unique_ptr<SceneExport> exporter(CreateExporter());
    if (!report.Check(exporter != nullptr, "descriptor Create"))
        return;
    // Index 3 lies beyond the count of 1, yet must give the same extension as index 0.
    report.Check(exporter->ExtCount() == 1 && SameText(exporter->Ext(0), "ms3d") && SameText(exporter->Ext(3), "ms3d"),
                 "exporter ExtCount and Ext", "gave " + Quoted(exporter->Ext(0)));
    report.Check(SameText(exporter->LongDesc(), "Milkshape 3d format"), "exporter LongDesc",
                 "gave " + Quoted(exporter->LongDesc()));
    report.Check(SameText(exporter->ShortDesc(), "Milkshape"), "exporter ShortDesc",
                 "gave " + Quoted(exporter->ShortDesc()));
    // The wording is free, but each text must be non-null and have at least one character; the
    // pointer is tested before it is read.
    report.Check(exporter->AuthorName() && *exporter->AuthorName() && exporter->CopyrightMessage() &&
                     *exporter->CopyrightMessage(),
                 "exporter AuthorName and CopyrightMessage");
    // Empty means a real zero-length string here, as SameText rejects null.
    report.Check(SameText(exporter->OtherMessage1(), "") && SameText(exporter->OtherMessage2(), ""),
                 "exporter OtherMessage1 and 2 are empty");
    report.Check(exporter->Version() == 1, "exporter Version");
    report.Check(exporter->SupportsOptions(0, 0) == TRUE, "exporter SupportsOptions");
}

// Null until Load has obtained a descriptor.
SceneExport* PluginLibrary::CreateExporter() const {
    return descriptor ? static_cast<SceneExport*>(descriptor->Create(FALSE)) : nullptr;
}
