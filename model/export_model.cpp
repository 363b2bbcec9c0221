#include "model/export_model.h"

ExportModel::ExportModel(Interface* ip) : hostInterface(ip) {
    ticksPerFrame = GetTicksPerFrame();
    Interval range = ip->GetAnimRange();
    animStart = range.Start();
    animEnd = range.End();
    frameRate = static_cast<float>(GetFrameRate());
    currentTime = 0.0f;
    totalFrames = (animEnd - animStart) / ticksPerFrame;
}
