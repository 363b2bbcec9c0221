// The plug-in frame as the host sees it: the library's exports, the class
// descriptor, the exporter's descriptive operations, the string resources and
// the entry routine.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "host/module_resources.h"
#include "host/win32_standin.h"
#include "plugin/dll_main.h"
#include "plugin/exporter_class_desc.h"
#include "plugin/library_exports.h"
#include "plugin/ms3d_exporter.h"
#include "plugin/string_resources.h"
#include "support/counted_allocation.h"
#include "support/test_support.h"

namespace {

// Calls the plug-in the way a host does, through the library exports, the class descriptor, the
// exporter it creates and the entry routine, and compares the answers with literals. SetUp
// attaches the fake module before each test, because the descriptor and the string lookups answer
// from the stored module handle. That handle, the buffer behind the returned strings and the
// record of control initialisations outlive a single test. A test that changes the handle
// therefore puts a usable one back, and one that reads two strings depends on the order of the
// calls.
class PluginFrame : public ::testing::Test {
protected:
    void SetUp() override { DllMain(FakeModule(), DLL_PROCESS_ATTACH, nullptr); }
};

TEST_F(PluginFrame, LibraryOffersOneClassAtIndexZero) {
    EXPECT_EQ(LibNumberClasses(), 1);
    // The pointers are compared as ClassDesc, the base type the host receives, hence the upcast of
    // the descriptor.
    EXPECT_EQ(LibClassDesc(0), static_cast<ClassDesc*>(&exporterClassDesc));
    // Index 1 is the first past the end; the extremes show that neither sign nor size gets an
    // index through.
    for (int index : {1, -1, 2, INT_MAX, INT_MIN})
        EXPECT_EQ(LibClassDesc(index), nullptr) << "index " << index;
}

TEST_F(PluginFrame, LibVersionIsTheHostVersionConstant) { EXPECT_EQ(LibVersion(), 0x13EC0800ul); }

TEST_F(PluginFrame, DescriptorDescribesAPublicSceneExporter) {
    ClassDesc2& desc = exporterClassDesc;
    EXPECT_EQ(desc.IsPublic(), 1);
    EXPECT_EQ(desc.SuperClassID(), 0xA20ul);
    EXPECT_EQ(desc.ClassID(), Class_ID(0x41DDC13F, 0x4B13A0FA));
    EXPECT_STREQ(desc.ClassName(), "CMs3dExporter");
    EXPECT_EQ(desc.Category(), nullptr);
    EXPECT_STREQ(desc.InternalName(), "CMs3dExporter");
    EXPECT_EQ(desc.HInstance(), FakeModule());
}

TEST_F(PluginFrame, DescriptionAndClassNameShareOneBuffer) {
    const MCHAR* description = LibDescription();
    ASSERT_NE(description, nullptr);
    // Has to be checked before ClassName is called, which overwrites the text.
    EXPECT_STREQ(description, "Exports a scene to ms3d format");
    const MCHAR* className = exporterClassDesc.ClassName();
    // Same address, so the old pointer now reads as the class name. A caller that needs both
    // strings must copy the first before asking for the second.
    EXPECT_EQ(className, description);
    EXPECT_STREQ(description, "CMs3dExporter");
}

TEST_F(PluginFrame, GetStringIsNullBeforeTheModuleHandleIsKnown) {
    // The handle is a global, so it is put back by hand below. The checks between are EXPECTs,
    // which do not leave the test early and skip that.
    const HINSTANCE stored = hInstance;
    hInstance = nullptr;
    EXPECT_EQ(GetString(IDS_LIB_DESCRIPTION), nullptr);
    EXPECT_EQ(LibDescription(), nullptr);
    EXPECT_EQ(exporterClassDesc.ClassName(), nullptr);
    hInstance = stored;
    EXPECT_STREQ(GetString(IDS_LIB_DESCRIPTION), "Exports a scene to ms3d format");
}

TEST_F(PluginFrame, GetStringIsNullForAStringTheTableLacks) {
    for (int id : {0, 2, 4, 1001})
        EXPECT_EQ(GetString(id), nullptr) << "id " << id;
}

TEST_F(PluginFrame, EntryRoutineStoresEveryHandleButInitialisesOnce) {
    // The address of a static is a handle that is not null, differs from the fake module and stays
    // valid after the test.
    static char otherModule;
    const HINSTANCE other = reinterpret_cast<HINSTANCE>(&otherModule);
    EXPECT_EQ(DllMain(other, DLL_THREAD_ATTACH, nullptr), TRUE);
    EXPECT_EQ(hInstance, other);
    // Detaching stores its handle too, which also leaves the fake module in place again.
    EXPECT_EQ(DllMain(FakeModule(), DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(hInstance, FakeModule());

    // Whichever call came first in this process did it: the host's custom
    // controls with a module handle, then the common controls, and nothing since.
    const std::vector<ControlInitialisation>& calls = ControlInitialisations();
    // DllMain has run at least three times by now, once in SetUp and twice here, yet only two
    // initialisations are recorded. The ASSERT also guards the indexing below.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, ControlInitialisation::CustomControls);
    EXPECT_NE(calls[0].module, nullptr);
    EXPECT_EQ(calls[1].kind, ControlInitialisation::CommonControls);
}

TEST_F(PluginFrame, CreateGivesAnExporterTheHostDeletesThroughTheBase) {
    for (BOOL loading : {FALSE, TRUE}) {
        // The unique_ptr deletes through SceneExport, as the host would, so the base needs a
        // virtual destructor and Create must return the address of that base.
        std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(exporterClassDesc.Create(loading)));
        ASSERT_NE(exporter, nullptr);
        EXPECT_NE(dynamic_cast<CMs3dExporter*>(exporter.get()), nullptr);
    }
}

// No exception may reach the host: without memory, there is no exporter.
TEST_F(PluginFrame, CreateGivesNullWhenTheExporterCannotBeMade) {
#if !MS3D_COUNT_ALLOCATIONS
    GTEST_SKIP() << "the failing allocator is not there under AddressSanitizer";
#else
    // Starts as a non-null pointer, so a null afterwards can only have come from Create.
    void* made = &made;
    bool thrown = false;
    {
        // Lives only in this block, so that the checks below, which may allocate for their
        // messages, run with the allocator working again.
        FailingAllocations failing;
        try {
            made = exporterClassDesc.Create(FALSE);
        } catch (...) {
            thrown = true;
        }
    }
    EXPECT_FALSE(thrown);
    EXPECT_EQ(made, nullptr);
#endif
}

TEST_F(PluginFrame, ExporterDescribesTheMs3dFileType) {
    std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(exporterClassDesc.Create(FALSE)));
    EXPECT_EQ(exporter->ExtCount(), 1);
    // The index is ignored: positions past the count of one, and negative ones, still give the
    // extension.
    for (int index : {0, 3, -1})
        EXPECT_STREQ(exporter->Ext(index), "ms3d") << "index " << index;
    EXPECT_STREQ(exporter->LongDesc(), "Milkshape 3d format");
    EXPECT_STREQ(exporter->ShortDesc(), "Milkshape");
    EXPECT_STRNE(exporter->AuthorName(), "");
    EXPECT_STRNE(exporter->CopyrightMessage(), "");
    EXPECT_STREQ(exporter->OtherMessage1(), "");
    EXPECT_STREQ(exporter->OtherMessage2(), "");
    EXPECT_EQ(exporter->Version(), 1u);
    EXPECT_EQ(exporter->SupportsOptions(0, 0), TRUE);
    EXPECT_EQ(exporter->SupportsOptions(7, 0xFFFFFFFFu), TRUE);
}

TEST_F(PluginFrame, AboutBoxIsOnePlainBoxCaptionedAbout) {
    // Must exist before ShowAbout is called, to catch the box.
    BoxRecorder recorder;
    CMs3dExporter exporter;
    exporter.ShowAbout(FakeHostWindow());
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Boxes()[0].text,
              "This plugin was developed to make it possible to use the 3dsmax powerful animation utilities "
              "with the milkshape3d data format.");
    EXPECT_EQ(recorder.Boxes()[0].caption, "About");
    EXPECT_EQ(recorder.Boxes()[0].type, MB_OK);
    EXPECT_EQ(LastMessageBoxOwner(), FakeHostWindow()); // the only box with an owner
}

// LoadString of the stand-in, with a table of its own.
TEST(StringResourceStandin, LoadStringCopiesWhatFitsAndCountsIt) {
    // A handle of its own keeps this table apart from the fake module's strings.
    static char module;
    const HINSTANCE handle = reinterpret_cast<HINSTANCE>(&module);
    ModuleResources resources;
    resources.strings = {{7, "seven"}, {8, ""}};
    RegisterModuleResources(handle, resources);

    // Room for exactly five letters and the terminator, so size 6 returns the whole string; the
    // count leaves the terminator out.
    char buffer[6] = "xxxxx";
    EXPECT_EQ(LoadStringA(handle, 7, buffer, 6), 5);
    EXPECT_STREQ(buffer, "seven");
    // Size 4 leaves three letters and the terminator: "sev", count 3.
    EXPECT_EQ(LoadStringA(handle, 7, buffer, 4), 3);
    EXPECT_STREQ(buffer, "sev");
    // Size 1 holds the terminator alone, so the buffer becomes empty and the count is 0.
    EXPECT_EQ(LoadStringA(handle, 7, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    // A missing id, an empty string and a null module all return 0, so the count alone cannot tell
    // them apart.
    EXPECT_EQ(LoadStringA(handle, 9, buffer, 6), 0);
    EXPECT_EQ(LoadStringA(handle, 8, buffer, 6), 0);
    EXPECT_EQ(LoadStringA(nullptr, 7, buffer, 6), 0);
}

} // namespace
