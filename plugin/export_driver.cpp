// One whole export, start to end: options, scene walk, skeleton, normals,
// materials, file and summary. The order is fixed because every stage reads
// the options, assembly needs every joint and vertex bone name, and the
// writer needs the finished model.
#include <exception>
#include <new>
#include <string>

#include "geometry/material_conversion.h"
#include "geometry/node_collector.h"
#include "geometry/vertex_normals.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "model/file_rules.h"
#include "output/message_boxes.h"
#include "output/ms3d_writer.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "plugin/options_dialog.h"
#include "skeleton/skeleton_assembly.h"

namespace {

// One whole export; 1 when the file was written. Everything of the export
// lives on this stack, so an exception from any stage frees it all on its
// way out.
int Export(const MCHAR* name, ExpInterface* ei, Interface* i) {
    ExportModel model(i);
    // Every box starts clear, and so do the options: the dialog sets them
    // click by click. Closing it in any way exports with the boxes as they
    // stand.
    ExportOptions options;
    DialogBoxParam(hInstance, MAKEINTRESOURCE(IDD_EXPORT_OPTIONS), i->GetMAXHWnd(), OptionsDialogProc,
                   reinterpret_cast<LPARAM>(&options));
    const Matrix3 axisConversion = AxisConversion();

    CollectNodes(ei->theScene, model, options, axisConversion);
    AssembleSkeleton(model, options, axisConversion, keyWalkState);
    ComputeNormals(model, options);
    ConvertMaterials(model);

    const std::string path = WrittenFilePath(name);
    const bool written = SaveFile(model, path.c_str());
    // The summary follows a failed write too; the error box has told the
    // user already.
    ShowSummary(model);
    return written ? 1 : 0;
}

// The box that ends an export a stage abandoned. A box that cannot be shown
// either must not take the host down with it.
void ShowExportFailure(const char* what) {
    try {
        const std::string text = std::string("Export failed: ") + what;
        MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    } catch (...) {
    }
}

} // namespace

// The suppress-prompts flag and the options word are not consulted: the
// dialog and every box appear whatever the host asks. No exception leaves:
// one crossing from this library into the host's runtime would take the host
// down, and the user's unsaved scene with it. The file is written whole or
// not at all, so an existing one stays as it was.
int CMs3dExporter::DoExport(const MCHAR* name, ExpInterface* ei, Interface* i, BOOL, DWORD) {
    try {
        return Export(name, ei, i);
    } catch (const std::bad_alloc&) {
        ShowExportFailure("out of memory");
    } catch (const std::exception& e) {
        ShowExportFailure(e.what());
    } catch (...) {
        ShowExportFailure("unknown error");
    }
    return 0;
}
