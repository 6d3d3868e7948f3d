/*
 * Draws a result table as a PNG of horizontal bars, with one panel per picture size and one bar
 * per row. The panels share a single logarithmic time axis, so bars can be compared across sizes.
 * writePng() first adds up the height, then paints from top to bottom with a running y: the grid
 * first, so that the bars cover it, then the panels, and the axis labels last. The height sum and
 * the painting loop must advance by the same amounts, or the bars and labels no longer fit the
 * image.
 */
#include "BarChart.h"

#include "ResultTable.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace BarChart {
namespace {

constexpr int width = 1400;
constexpr int margin = 16;
constexpr int labelWidth = 330;
constexpr int valueWidth = 90;
constexpr int barHeight = 18;
constexpr int barGap = 6;
constexpr int panelTitle = 30;
constexpr int titleHeight = 40;
constexpr int axisHeight = 24;

// Goes by the start of the path's name; a path with none of these prefixes gets the orange at the
// end.
QColor colourFor(const QString& path)
{
    if (path.startsWith(QLatin1String("library")))
        return QColor(0x2b, 0x6c, 0xb0);
    if (path.startsWith(QLatin1String("reference")))
        return QColor(0x38, 0xa1, 0x69);
    if (path.startsWith(QLatin1String("floor")))
        return QColor(0x71, 0x80, 0x96);
    return QColor(0xdd, 0x6b, 0x20);
}

// Maps milliseconds to pixels by their power of ten. With left 346, right 1294 and decades -2 to
// 2, 1 ms has logarithm 0, lies halfway and lands on 346 + 474 = 820. Values beyond the decades
// are clamped to the ends.
struct LogAxis
{
    double lowDecade;
    double highDecade;
    int left;
    int right;

    int x(double ms) const
    {
        const double at = (std::log10(ms) - lowDecade) / (highDecade - lowDecade);
        return left + int(std::clamp(at, 0.0, 1.0) * (right - left));
    }
};

LogAxis axisFor(const ResultTable& table)
{
    double lowest = 1e9;
    double highest = 1e-9;
    for (const ResultTable::Row& row : table.rows()) {
        // log10 of 0 is minus infinity, which would ruin the lower end of the axis.
        if (row.cost.medianMs <= 0)
            continue;
        lowest = std::min(lowest, row.cost.medianMs);
        highest = std::max(highest, row.cost.medianMs);
    }
    // Rounds outwards to whole decades: medians from 0.03 to 4.2 ms give -2 and 1, an axis from
    // 0.01 to 10 ms.
    return { std::floor(std::log10(lowest)), std::ceil(std::log10(highest)), margin + labelWidth,
             width - margin - valueWidth };
}

void drawGrid(QPainter& painter, const LogAxis& axis, int top, int bottom)
{
    painter.setPen(QColor(0xdd, 0xdd, 0xdd));
    for (double decade = axis.lowDecade; decade <= axis.highDecade; ++decade) {
        const int x = axis.x(std::pow(10.0, decade));
        painter.drawLine(x, top, x, bottom);
    }
}

void drawAxisLabels(QPainter& painter, const LogAxis& axis, int y)
{
    painter.setPen(Qt::black);
    for (double decade = axis.lowDecade; decade <= axis.highDecade; ++decade) {
        const double ms = std::pow(10.0, decade);
        const int x = axis.x(ms);
        painter.drawText(QRect(x - 40, y, 80, axisHeight), Qt::AlignCenter,
                         QStringLiteral("%1 ms").arg(ms, 0, 'g', 3));
    }
}

} // namespace

bool writePng(const ResultTable& table, const QString& title, const QString& fileName)
{
    const QVector<QSize> sizes = table.sizes();
    // Two sizes with five rows each give 80 + 2 * (30 + 5 * 24) = 380 pixels.
    int height = titleHeight + axisHeight + margin;
    for (const QSize& size : sizes) {
        const auto rows = std::count_if(table.rows().cbegin(), table.rows().cend(),
                                        [&](const ResultTable::Row& row) { return row.size == size; });
        height += panelTitle + int(rows) * (barHeight + barGap);
    }

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const LogAxis axis = axisFor(table);

    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(margin, 0, width - 2 * margin, titleHeight), Qt::AlignVCenter | Qt::AlignLeft, title);

    int y = titleHeight;
    // The lower end is where the last bar's slot ends, so the axis labels start right below the
    // grid.
    drawGrid(painter, axis, y, height - axisHeight - margin);
    for (const QSize& size : sizes) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(margin, y, width, panelTitle), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("%1 x %2, median ms per frame").arg(size.width()).arg(size.height()));
        y += panelTitle;
        for (const ResultTable::Row& row : table.rows()) {
            if (row.size != size)
                continue;
            painter.setPen(Qt::black);
            painter.drawText(QRect(margin, y, labelWidth - 8, barHeight), Qt::AlignVCenter | Qt::AlignRight,
                             row.path);
            // The lower bound keeps a median of 0 out of the logarithm, and the minimum width of 1
            // leaves a mark even for a bar that ends at the left edge.
            const int right = axis.x(std::max(row.cost.medianMs, 1e-9));
            painter.fillRect(QRect(axis.left, y, std::max(1, right - axis.left), barHeight),
                             colourFor(row.path));
            // The longest bar ends at 1294, so its value starts at 1300 and has 100 pixels left in
            // the image.
            painter.drawText(QRect(right + 6, y, valueWidth + 200, barHeight), Qt::AlignVCenter | Qt::AlignLeft,
                             QString::number(row.cost.medianMs, 'f', 3));
            y += barHeight + barGap;
        }
    }
    drawAxisLabels(painter, axis, y);
    // Painting must be finished before the image is saved. The result is false if the file could
    // not be written.
    painter.end();
    return image.save(fileName, "PNG");
}

} // namespace BarChart
