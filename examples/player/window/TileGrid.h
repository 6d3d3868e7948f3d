#pragma once

#include <QSize>
#include <QWidget>

#include <vector>

// Places the views of one page in fixed cells, the last page's empty cells left black.
class TileGrid : public QWidget
{
public:
    explicit TileGrid(QSize grid);

    void setViews(std::vector<QWidget*> views);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QSize m_grid;
    std::vector<QWidget*> m_views;
};
