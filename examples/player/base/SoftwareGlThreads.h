#pragma once

#include <QByteArray>
#include <QString>

// Mesa's software OpenGL (llvmpipe) rasterises every flush on LP_NUM_THREADS
// threads, one per core unless told otherwise, and wakes them all for each
// one. A wall flushes once per tile and once for the window every tick, so
// on a many-core machine the waking costs more than the extra threads give
// (docs/wall-capacity.md). Unless the user has set LP_NUM_THREADS, the player
// sets it before any OpenGL context exists; other drivers do not read it.
struct SoftwareGlThreads
{
    QByteArray threads;  // LP_NUM_THREADS as llvmpipe will read it
    bool picked = false; // by the player; otherwise the user had set it

    // For --stats: "software_gl lp_threads=8 set_by=player".
    QString statsLine() const;
};

// The player's choice for a machine of `cores` cores: one thread per core, up to eight.
int softwareGlThreadsFor(int cores);

// Sets LP_NUM_THREADS unless it is set, and says what llvmpipe will use.
SoftwareGlThreads pickSoftwareGlThreads(int cores);
