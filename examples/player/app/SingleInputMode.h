#pragma once

#include "app/PlayerMode.h"
#include "window/PlayerWindow.h"

#include <memory>

// One input in a window of its own: the keys play, pause, step, seek and
// switch the path; the run ends with an error at once, at the frame limit,
// or when the window closes.
class SingleInputMode : public PlayerMode
{
public:
    SingleInputMode(PlayerInput input, const PlayerOptions& options, ThreadBudget threads);
    ~SingleInputMode() override;

protected:
    VideoWindow& window() override { return *m_window; }
    void updateStatus() override;
    int selectedTile() const override { return 0; }
    void printStats(double seconds) const override;

private:
    Tile& tile() const { return *m_tiles.front(); }

    std::unique_ptr<PlayerWindow> m_window;
};
