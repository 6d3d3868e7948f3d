#pragma once

#include "VideoWindow.h"

#include <vector>

class QGridLayout;
class QStackedLayout;
class QVBoxLayout;
class Tile;

// The window of several inputs: their tiles in a grid, row-major in the order
// given, ceil(sqrt(N)) columns wide, with one status line under it. A tile
// can be shown alone (double-click it, or press its number 1-9) and put back
// the same way; its widget moves between the two layouts, and the tiles out
// of sight are told so, so that their pictures are not pushed meanwhile.
class WallWindow : public VideoWindow
{
    Q_OBJECT

public:
    // `videoArea` is the size the tiles share.
    WallWindow(const std::vector<Tile*>& tiles, QSize videoArea, QWidget* parent = nullptr);

    // Shows tile `index` (from 0) alone, or the wall again if it is alone already.
    void toggleAlone(int index);
    // The tile shown alone, or -1 while the wall is.
    int aloneTile() const { return m_alone; }
    // How many times the window was composed and flushed to the screen.
    qint64 flushCount() const { return m_flushes; }
    static int columnsFor(int tiles);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The wall, or the tile alone.
    QWidget* shownArea() const override;
    QList<QOpenGLWidget*> videos() const override;

private:
    void showWall();
    void placeInGrid(int index);

    std::vector<Tile*> m_tiles;
    QStackedLayout* m_pages;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    QWidget* m_single;
    QVBoxLayout* m_singleLayout;
    int m_alone = -1;
    qint64 m_flushes = 0;
};
