#pragma once

#include "app/PlayerMode.h"
#include "playback/SlowestTileRate.h"
#include "window/WallWindow.h"

#include <QTimer>

#include <memory>

// Several inputs as a wall in one window: one status line for all, pages
// that may turn by themselves, Space and "." for every file tile; the run ends when every tile has ended (headless) or one
// failed and the rest ended, at --quit-after, or when the window closes.
class WallMode : public PlayerMode
{
public:
    WallMode(std::vector<PlayerInput> inputs, const PlayerOptions& options, ThreadBudget threads);
    ~WallMode() override;

protected:
    VideoWindow& window() override { return *m_window; }
    void updateStatus() override;
    int selectedTile() const override;
    void printStats(double seconds) const override;

private:
    std::vector<Tile*> tiles() const;
    void onTileFinished(int tile, const QString& error);
    void setFilesPaused(bool paused);
    void stepFiles();
    std::vector<TileSample> tileSamples() const;
    // `slowestFps`: the periodic line's, -1 for none.
    void printTotal(double seconds, double slowestFps = -1.0) const;

    std::unique_ptr<WallWindow> m_window;
    QTimer m_statsTimer;
    QTimer m_cycleTimer;
    qint64 m_flushesBefore = 0;
    SlowestTileRate m_slowest; // since the last periodic total line
    bool m_anyFailed = false;
    bool m_paused = false; // every file tile
};
