#pragma once

#include "source/FrameSource.h"
#include "app/PlayerOptions.h"
#include "base/ThreadBudget.h"
#include "playback/PresentScheduler.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class Tile;
class VideoWindow;

// One input as the command line gave it: opened (or, for a network input, to
// be opened by its tile), how messages name it (a playlist's name, or the
// input), and the input with its secrets masked.
struct PlayerInput
{
    std::unique_ptr<FrameSource> source;
    QString name;
    QString input;
};

// What a run of the player is, whatever the mode: its tiles on one scheduler,
// a window, and the end of the run (the screenshot, the exit status, the
// statistics). Each mode adds its wiring, its timers and its exit rules.
class PlayerMode
{
public:
    virtual ~PlayerMode();
    PlayerMode(const PlayerMode&) = delete;
    PlayerMode& operator=(const PlayerMode&) = delete;

    // Shows the window, plays until the run ends, stops every tile and prints
    // what was asked for; returns the exit status.
    int run();

protected:
    // `aligned`: the tiles' pictures go up on one grid of ticks (a wall);
    // their decoders and converters share `threads`.
    PlayerMode(std::vector<PlayerInput> inputs, const PlayerOptions& options, ThreadBudget threads, bool aligned);

    virtual VideoWindow& window() = 0;
    // Once a second, as the tiles' overlays are: a repaint per tile's figures would recompose the window each time.
    virtual void updateStatus() = 0;
    // The tile `s` takes a snapshot of (from 0).
    virtual int selectedTile() const = 0;
    // The --stats lines, after `seconds` of playback.
    virtual void printStats(double seconds) const = 0;

    // Writes the screenshot if one was asked for, then leaves the event loop with `exitCode`.
    void endRun(int exitCode);
    // The picture of `tile` (from 0) alone, as PNG in the current folder under a name of this moment; says where.
    void writeSnapshot(int tile) const;
    // Shows or hides every tile's name.
    void toggleNames();
    double secondsPlayed() const { return double(m_clock.nsecsElapsed()) / 1e9; }

    const PlayerOptions& m_options;
    PresentScheduler m_scheduler;
    std::vector<std::unique_ptr<Tile>> m_tiles;

private:
    void everySecond();

    QElapsedTimer m_clock;
    QTimer m_secondTimer;
};
