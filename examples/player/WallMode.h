#pragma once

#include "PlayerMode.h"
#include "WallWindow.h"

#include <QTimer>

#include <memory>

// Several inputs as a wall in one window: one status line for all, refreshed
// once a second; the run ends when every tile has ended (headless) or one
// failed and the rest ended, at --quit-after, or when the window closes.
class WallMode : public PlayerMode
{
public:
    WallMode(std::vector<PlayerInput> inputs, const PlayerOptions& options);
    ~WallMode() override;

protected:
    VideoWindow& window() override { return *m_window; }
    void updateStatus() override;
    void printStats(double seconds) const override;

private:
    std::vector<Tile*> tiles() const;
    void onTileFinished(int tile, const QString& error);
    void printTotal(double seconds) const;

    std::unique_ptr<WallWindow> m_window;
    QTimer m_statusTimer;
    QTimer m_statsTimer;
    qint64 m_flushesBefore = 0;
    bool m_anyFailed = false;
};
