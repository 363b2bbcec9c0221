// The plug-in as the host loads it: LoadLibrary, the four functions looked up
// by name, and the class descriptor they lead to.
#pragma once

#include <windows.h>

#include <string>

#include "host/plugin_api.h"
#include "winhost/check_report.h"

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the library and checks its exports, its descriptor and its
    // exporter's texts, reporting each. False when it cannot be used at all.
    bool Load(const std::string& path, CheckReport& report);

    // A new exporter from the descriptor's Create(); the caller deletes it.
    SceneExport* CreateExporter() const;
    // The loaded library; null before Load.
    HMODULE Module() const { return module; }

private:
    void CheckDescriptor(CheckReport& report) const;
    void CheckExporterTexts(CheckReport& report) const;

    HMODULE module = nullptr;
    ClassDesc* descriptor = nullptr;
};
