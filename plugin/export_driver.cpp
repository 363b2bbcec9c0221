// Placeholder until the export driver lands.
#include "plugin/ms3d_exporter.h"

int CMs3dExporter::DoExport(const MCHAR*, ExpInterface*, Interface*, BOOL, DWORD) { return 1; }
