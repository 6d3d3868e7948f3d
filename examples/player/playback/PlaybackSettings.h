#pragma once

#include "base/ThreadBudget.h"
#include "convert/PushPath.h"

// What one input plays by: the part of the command line that concerns each tile.
struct PlaybackSettings
{
    PathChoice path = PathChoice::Auto;
    bool loop = false;
    bool paced = true;
    int frameLimit = 0; // 0: no limit
    bool fullSize = false; // pictures pushed at their decoded size, never scaled down to their area
    ThreadBudget threads;
    bool skipDecoding = true; // pass over decoding work while pictures are dropped (DecodeSkipPolicy)
};
