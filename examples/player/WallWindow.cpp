/*
 * Keeps the tiles' widgets on a grid page and moves one of them to a second page when it is to be
 * seen alone. Double-clicks caught by the event filter and the base window's tileRequested signal
 * both end in toggleAlone(), which goes back through showWall() before it singles out another
 * tile. m_alone is the shared state: -1 for the grid, otherwise the index of the widget taken out
 * of it, so the layouts, the current page and the tiles' in-sight flags have to change together
 * with it.
 */
#include "WallWindow.h"

#include "Tile.h"

#include <QEvent>
#include <QGridLayout>
#include <QOpenGLWidget>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Black between the tiles, as around each picture.
void paintBlack(QWidget* widget)
{
    QPalette black = widget->palette();
    black.setColor(QPalette::Window, Qt::black);
    widget->setPalette(black);
    widget->setAutoFillBackground(true);
}

// Thin lines between tiles tell them apart.
constexpr int tileGap = 2;

} // namespace

WallWindow::WallWindow(const std::vector<Tile*>& tiles, QSize videoArea, QWidget* parent)
    : VideoWindow(WindowKind::Wall, QStringLiteral("OpenGLWidget player: %1 inputs").arg(tiles.size()), parent)
    , m_tiles(tiles)
    , m_grid(new QWidget)
    , m_gridLayout(new QGridLayout(m_grid))
    , m_single(new QWidget)
    , m_singleLayout(new QVBoxLayout(m_single))
{
    paintBlack(m_grid);
    paintBlack(m_single);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(tileGap);
    m_singleLayout->setContentsMargins(0, 0, 0, 0);
    const int columns = columnsFor(int(tiles.size()));
    // Rounds up: 5 tiles in 3 columns need (5 + 3 - 1) / 3 = 2 rows.
    const int rows = (int(tiles.size()) + columns - 1) / columns;
    for (int column = 0; column < columns; ++column)
        m_gridLayout->setColumnStretch(column, 1);
    for (int row = 0; row < rows; ++row)
        m_gridLayout->setRowStretch(row, 1);
    for (int i = 0; i < int(tiles.size()); ++i) {
        placeInGrid(i);
        tiles[size_t(i)]->view()->installEventFilter(this);
    }

    auto* videoPages = new QWidget(this);
    m_pages = new QStackedLayout(videoPages);
    m_pages->addWidget(m_grid);
    m_pages->addWidget(m_single);
    setVideoArea(videoPages, videoArea);
    connect(this, &VideoWindow::tileRequested, this, &WallWindow::toggleAlone);
}

int WallWindow::columnsFor(int tiles)
{
    // At least 1, because callers divide by the result; 5 tiles give ceil(2.24) = 3.
    return std::max(1, int(std::ceil(std::sqrt(double(tiles)))));
}

void WallWindow::placeInGrid(int index)
{
    const int columns = columnsFor(int(m_tiles.size()));
    // With 3 columns, index 4 lands in row 1, column 1. Adding the widget also takes it out of the
    // single layout if it was there.
    m_gridLayout->addWidget(m_tiles[size_t(index)]->view(), index / columns, index % columns);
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

void WallWindow::toggleAlone(int index)
{
    if (index < 0 || index >= int(m_tiles.size()))
        return;
    // Kept because showWall() resets m_alone, and the comparison below needs the tile that was
    // alone before.
    const int wasAlone = m_alone;
    if (wasAlone >= 0)
        showWall();
    if (wasAlone == index)
        return;
    m_alone = index;
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        if (i != index)
            m_tiles[size_t(i)]->setInSight(false);
    }
    m_singleLayout->addWidget(m_tiles[size_t(index)]->view());
    m_pages->setCurrentWidget(m_single);
}

void WallWindow::showWall()
{
    // Needs a valid m_alone, so it comes before the reset and callers check for -1 first.
    placeInGrid(m_alone);
    m_alone = -1;
    m_pages->setCurrentWidget(m_grid);
    // Each tile's newest picture goes up as it comes back into sight.
    for (Tile* tile : m_tiles)
        tile->setInSight(true);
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
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < int(m_tiles.size()); ++i) {
            // The filter sits on the views, so the one that matches gives the tile's index;
            // returning true keeps the double-click from the view itself.
            if (m_tiles[size_t(i)]->view() == watched) {
                toggleAlone(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
