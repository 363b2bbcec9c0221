// The host's process-wide time settings; the in-memory scene sets them.
#include "host/max_types.h"

namespace {
int ticksPerFrame = 160;
int frameRate = 30;
} // namespace

int GetTicksPerFrame() { return ticksPerFrame; }
void SetTicksPerFrame(int ticks) { ticksPerFrame = ticks; }
int GetFrameRate() { return frameRate; }
void SetFrameRate(int rate) { frameRate = rate; }
