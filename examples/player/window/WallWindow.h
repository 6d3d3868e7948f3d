#pragma once

#include "window/VideoWindow.h"

#include <vector>

class QStackedLayout;
class QVBoxLayout;
class Tile;
class TileGrid;

// The window of several inputs: their tiles in a grid of fixed cells, row-major
// in the order given, with one status line under it. More tiles than cells
// make pages. One tile is selected (framed); the arrows move the selection.
// A tile can be shown alone (Enter or a double-click on it, or its number 1-9
// on the page) and put back the same way; its widget moves between the two
// layouts. Every tile is told when it goes out of sight (another page, or
// behind the tile alone) and back, so that it costs little meanwhile.
class WallWindow : public VideoWindow
{
    Q_OBJECT

public:
    // `videoArea` is the size the tiles share; `grid` their cells (columns x
    // rows), or an invalid size for ceil(sqrt(N)) columns and one page.
    WallWindow(const std::vector<Tile*>& tiles, QSize videoArea, QSize grid = {}, QWidget* parent = nullptr);

    // Shows tile `index` (from 0) alone, or the wall again if it is alone already.
    void toggleAlone(int index);
    // The tile shown alone, or -1 while the wall is.
    int aloneTile() const { return m_alone; }
    int selectedTile() const { return m_selected; }
    int page() const { return m_page; }
    int pageCount() const;
    // Turns `pages` pages on (back, if negative), round; the wall again if a tile was alone.
    void turnPage(int pages);
    // How many times the window was composed and flushed to the screen.
    qint64 flushCount() const { return m_flushes; }
    static QSize automaticGrid(int tiles);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The wall, or the tile alone.
    QWidget* shownArea() const override;
    QList<QOpenGLWidget*> videos() const override;

private:
    int cellsPerPage() const;
    void showPage(int page);
    void select(int index);
    void moveSelection(int columns, int rows);
    void showWall();
    // Tells each tile whether it is in sight now, when that changed.
    void updateSight();

    std::vector<Tile*> m_tiles;
    std::vector<bool> m_inSight;
    QSize m_grid;
    QStackedLayout* m_pages;
    TileGrid* m_gridArea;
    QWidget* m_single;
    QVBoxLayout* m_singleLayout;
    int m_page = 0;
    int m_selected = 0;
    int m_alone = -1;
    qint64 m_flushes = 0;
};
