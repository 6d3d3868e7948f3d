/*
 * Spreads tiles over the pages of a grid and can show one tile alone on a second page of a stacked
 * layout. Key requests arrive as signals and double-clicks through the event filter; both end in
 * changes to m_page, m_selected and m_alone. showPage() then deals the views out again and
 * updateSight() tells the tiles whose visibility changed. Both read m_alone, so it has to be set
 * before they run.
 */
#include "window/WallWindow.h"

#include "tile/BlackBackground.h"
#include "tile/Tile.h"
#include "window/TileGrid.h"

#include <QEvent>
#include <QOpenGLWidget>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// m_inSight starts all true, so the first updateSight() notifies just the tiles beyond page 0.
WallWindow::WallWindow(const std::vector<Tile*>& tiles, QSize videoArea, QSize grid, QWidget* parent)
    : VideoWindow(WindowKind::Wall, QStringLiteral("OpenGLWidget player: %1 inputs").arg(tiles.size()), parent)
    , m_tiles(tiles)
    , m_inSight(tiles.size(), true)
    , m_grid(grid.isValid() ? grid : automaticGrid(int(tiles.size())))
    , m_gridArea(new TileGrid(m_grid))
    , m_single(new QWidget)
    , m_singleLayout(new QVBoxLayout(m_single))
{
    paintBlack(m_single);
    m_singleLayout->setContentsMargins(0, 0, 0, 0);
    for (Tile* tile : tiles)
        tile->view()->installEventFilter(this);

    auto* videoPages = new QWidget(this);
    m_pages = new QStackedLayout(videoPages);
    m_pages->addWidget(m_gridArea);
    m_pages->addWidget(m_single);
    setVideoArea(videoPages, videoArea);
    showPage(0);
    select(0);
    // The request counts tiles within the page: with 4 cells, tile 2 on page 1 is index 6.
    // toggleAlone() ignores a number past the last tile.
    connect(this, &VideoWindow::tileRequested, this, [this](int tile) { toggleAlone(m_page * cellsPerPage() + tile); });
    connect(this, &VideoWindow::selectedAloneRequested, this, [this] { toggleAlone(m_selected); });
    connect(this, &VideoWindow::selectionMoveRequested, this, &WallWindow::moveSelection);
    connect(this, &VideoWindow::pageTurnRequested, this, &WallWindow::turnPage);
}

QSize WallWindow::automaticGrid(int tiles)
{
    // Five tiles give ceil(2.24) = 3 columns and (5 + 2) / 3 = 2 rows. The lower bound of 1 keeps
    // the division valid when there are no tiles.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(tiles)))));
    return {columns, std::max(1, (tiles + columns - 1) / columns)};
}

int WallWindow::cellsPerPage() const
{
    return m_grid.width() * m_grid.height();
}

int WallWindow::pageCount() const
{
    return (int(m_tiles.size()) + cellsPerPage() - 1) / cellsPerPage();
}

void WallWindow::showPage(int page)
{
    m_page = page;
    std::vector<QWidget*> views;
    // The tile alone is neither handed to the grid nor hidden, because its view belongs to the
    // single page's layout meanwhile.
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        QWidget* view = m_tiles[size_t(i)]->view();
        if (i / cellsPerPage() == page && i != m_alone)
            views.push_back(view);
        else if (i != m_alone)
            view->hide();
    }
    m_gridArea->setViews(std::move(views));
    if (pageCount() > 1)
        setTitle(QStringLiteral("OpenGLWidget player: %1 inputs, page %2 of %3")
                           .arg(m_tiles.size())
                           .arg(page + 1)
                           .arg(pageCount()));
    updateSight();
}

void WallWindow::turnPage(int pages)
{
    if (m_alone >= 0)
        showWall();
    const int count = pageCount();
    // % keeps the sign of its left operand, so the count is added before a second %: from page 0
    // of 3, one page back gives (-1 + 3) % 3 = 2.
    const int page = ((m_page + pages) % count + count) % count;
    if (page == m_page)
        return;
    // The selection keeps its cell across pages, or falls back to the last tile where the new page
    // is shorter: with 4 cells and 5 tiles, cell 3 becomes index 4 on page 1.
    const int place = m_selected % cellsPerPage();
    showPage(page);
    select(std::min(page * cellsPerPage() + place, int(m_tiles.size()) - 1));
}

void WallWindow::select(int index)
{
    if (index < 0 || index >= int(m_tiles.size()))
        return;
    // The old frame goes first, so selecting the same index again just redraws its state;
    // showWall() relies on that to bring the frame back.
    m_tiles[size_t(m_selected)]->setHighlighted(false);
    m_selected = index;
    // One tile has nothing to choose from; a tile alone is chosen already.
    m_tiles[size_t(index)]->setHighlighted(m_tiles.size() > 1 && m_alone < 0);
}

void WallWindow::moveSelection(int columns, int rows)
{
    const int first = m_page * cellsPerPage();
    const int place = m_selected - first;
    // Moves stop at the grid's edges and never turn the page. An empty cell leads to the last
    // tile: with 5 tiles in 3 x 2 cells, down from index 2 aims at 5 and lands on 4.
    const int column = std::clamp(place % m_grid.width() + columns, 0, m_grid.width() - 1);
    const int row = std::clamp(place / m_grid.width() + rows, 0, m_grid.height() - 1);
    const int target = std::min(first + row * m_grid.width() + column, int(m_tiles.size()) - 1);
    if (target == m_selected)
        return;
    // Alone, the next tile takes its place.
    if (m_alone >= 0) {
        showWall();
        select(target);
        toggleAlone(target);
        return;
    }
    select(target);
}

void WallWindow::toggleAlone(int index)
{
    if (index < 0 || index >= int(m_tiles.size()))
        return;
    // Remembered because showWall() resets m_alone, and the same index again means back to the
    // wall, not alone once more.
    const int wasAlone = m_alone;
    if (wasAlone >= 0)
        showWall();
    if (wasAlone == index)
        return;
    select(index);
    m_alone = index;
    m_tiles[size_t(index)]->setHighlighted(false);
    // Its page is the one the wall comes back to.
    showPage(index / cellsPerPage());
    m_singleLayout->addWidget(m_tiles[size_t(index)]->view());
    // The view may have been hidden by showPage() while its page was out of sight, and a layout
    // does not show a hidden widget by itself.
    m_tiles[size_t(index)]->view()->show();
    m_pages->setCurrentWidget(m_single);
}

void WallWindow::showWall()
{
    // Cleared first, so that showPage() returns the view to the grid and select() may frame it
    // again.
    m_alone = -1;
    showPage(m_page);
    m_pages->setCurrentWidget(m_gridArea);
    select(m_selected);
}

void WallWindow::updateSight()
{
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        const bool inSight = m_alone >= 0 ? int(i) == m_alone : int(i) / cellsPerPage() == m_page;
        if (inSight == m_inSight[i])
            continue;
        m_inSight[i] = inSight;
        // Each tile's newest picture goes up as it comes back into sight.
        m_tiles[i]->setInSight(inSight);
    }
}

QWidget* WallWindow::shownArea() const
{
    return m_pages->currentWidget();
}

QList<QOpenGLWidget*> WallWindow::videos() const
{
    QList<QOpenGLWidget*> videos;
    for (const Tile* tile : m_tiles)
        videos << tile->video();
    return videos;
}

bool WallWindow::event(QEvent* event)
{
    // Each update request of the top-level widget composes the window's widgets and flushes it.
    if (event->type() == QEvent::UpdateRequest)
        ++m_flushes;
    return QWidget::event(event);
}

bool WallWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps a handled double-click from the view itself; other events pass through.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < int(m_tiles.size()); ++i) {
            if (m_tiles[size_t(i)]->view() == watched) {
                toggleAlone(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
