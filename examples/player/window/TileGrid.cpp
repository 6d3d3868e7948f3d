#include "window/TileGrid.h"

#include "tile/BlackBackground.h"

#include <cmath>
#include <utility>

namespace {

// Thin lines between tiles tell them apart.
constexpr int tileGap = 2;

// Cell edges are spread over the width and height with the gaps between them.
int edge(int cell, int cells, int length)
{
    return int(std::lround(double(cell) * (length + tileGap) / cells));
}

} // namespace

TileGrid::TileGrid(QSize grid)
    : m_grid(grid)
{
    paintBlack(this);
}

void TileGrid::setViews(std::vector<QWidget*> views)
{
    m_views = std::move(views);
    // A new parent hides a widget, and a GL widget shown again repaints: only views coming from elsewhere move.
    for (QWidget* view : m_views) {
        if (view->parentWidget() != this)
            view->setParent(this);
    }
    place();
    for (QWidget* view : m_views)
        view->show();
}

void TileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void TileGrid::place()
{
    for (size_t i = 0; i < m_views.size(); ++i) {
        const int column = int(i) % m_grid.width();
        const int row = int(i) / m_grid.width();
        const int left = edge(column, m_grid.width(), width());
        const int top = edge(row, m_grid.height(), height());
        m_views[i]->setGeometry(left, top, edge(column + 1, m_grid.width(), width()) - tileGap - left,
                                edge(row + 1, m_grid.height(), height()) - tileGap - top);
    }
}
