/*
 * Maps a scene name to its builder by exact, case-sensitive comparison; an unknown name returns
 * false and leaves the scene untouched.
 */
#include "winhost/scene_catalog.h"

#include "scenes/demo_scene.h"
#include "scenes/every_stage_scene.h"
#include "scenes/pal_rate_scene.h"
#include "scenes/warning_scene.h"

bool BuildNamedScene(const std::string& name, MemScene& scene) {
    if (name == "demo")
        BuildDemoScene(scene);
    else if (name == "every-stage")
        BuildEveryStageScene(scene);
    else if (name == "pal-rate")
        BuildPalRateScene(scene);
    else if (name == "warnings")
        BuildWarningScene(scene);
    else
        return false;
    return true;
}

// Written out by hand, so it must change together with the chain above.
const char* SceneNames() { return "demo, every-stage, pal-rate, warnings"; }
