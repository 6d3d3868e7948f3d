/*
 * Collects one row per measured path and frame size and prints them as an aligned text table or as
 * CSV. Both outputs take their fields from cells(), which works out the ratio columns on demand by
 * looking up the comparison rows of the same size. Rows can therefore be added in any order, as
 * long as the baselines are there before the output is made. A missing baseline gives a ratio of
 * 0, which is printed as a dash.
 */
#include "ResultTable.h"

#include "PathNames.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace {

// The order must match the list that cells() returns, since columns are paired by position alone.
const QStringList header = { "size",      "path",      "frames",   "median_ms", "p95_ms",
                             "cpu_ms_per_frame", "x_floor", "x_reference", "x_sdl2", "x_qt_raster" };

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Treats 0 as ratio()'s mark for "no value".
QString ratioText(double value)
{
    return value > 0 ? number(value, 2) : QStringLiteral("-");
}

} // namespace

void ResultTable::add(const Row& row)
{
    m_rows.append(row);
}

// Distinct sizes in the order in which they were first added.
QVector<QSize> ResultTable::sizes() const
{
    QVector<QSize> sizes;
    for (const Row& row : m_rows)
        if (!sizes.contains(row.size))
            sizes.append(row.size);
    return sizes;
}

// Returns the first match, so a later row with the same size and path is not found. The pointer
// aims into m_rows and may dangle after the next add().
const ResultTable::Row* ResultTable::find(QSize size, const QString& path) const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [&](const Row& row) { return row.size == size && row.path == path; });
    return found == m_rows.cend() ? nullptr : &*found;
}

double ResultTable::ratio(QSize size, const QString& path, const QString& baseline) const
{
    const Row* row = find(size, path);
    const Row* base = find(size, baseline);
    // A zero median cannot be divided by, so it counts as missing too. Otherwise 1.2 ms over a
    // baseline of 0.8 ms gives 1.5.
    if (!row || !base || base->cost.medianMs <= 0)
        return 0;
    return row->cost.medianMs / base->cost.medianMs;
}

// YUV and RGBA frames differ in bytes per pixel, so each input kind is held against the floor that
// copies the same kind.
double ResultTable::floorRatio(const Row& row) const
{
    return ratio(row.size, row.path,
                 QString::fromLatin1(row.input == FrameInput::Yuv420 ? PathNames::floorYuv : PathNames::floorRgba));
}

QStringList ResultTable::cells(const Row& row) const
{
    // A baseline's own row shows 1.00 in its own column, provided its median is above zero.
    return { sizeText(row.size),
             row.path,
             QString::number(row.cost.frames),
             number(row.cost.medianMs, 3),
             number(row.cost.p95Ms, 3),
             number(row.cost.cpuMsPerFrame, 3),
             ratioText(floorRatio(row)),
             ratioText(ratio(row.size, row.path, QString::fromLatin1(PathNames::reference))),
             ratioText(ratio(row.size, row.path, QString::fromLatin1(PathNames::sdl))),
             ratioText(ratio(row.size, row.path, QString::fromLatin1(PathNames::raster))) };
}

QString ResultTable::text() const
{
    QVector<QStringList> lines{ header };
    for (const Row& row : m_rows)
        lines.append(cells(row));
    // Sized by the header, so no row may have more cells than it. The header is also the first of
    // the lines, so a column is never narrower than its title.
    QVector<int> widths(header.size(), 0);
    for (const QStringList& line : lines)
        for (int column = 0; column < line.size(); ++column)
            widths[column] = std::max(widths[column], int(line.at(column).size()));

    QString out;
    for (const QStringList& line : lines) {
        QStringList padded;
        // The size and path columns are text and align left. Numbers align right, which lines up
        // their decimal points because each column has a fixed number of decimals.
        for (int column = 0; column < line.size(); ++column)
            padded.append(column < 2 ? line.at(column).leftJustified(widths[column])
                                     : line.at(column).rightJustified(widths[column]));
        out += padded.join(QStringLiteral("  ")) + QLatin1Char('\n');
    }
    return out;
}

bool ResultTable::writeCsv(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << header.join(QLatin1Char(',')) << '\n';
    for (const Row& row : m_rows) {
        // A copy, so the quoting below affects only this line of the file.
        QStringList fields = cells(row);
        // Path names may hold commas.
        for (QString& field : fields)
            if (field.contains(QLatin1Char(',')))
                field = QLatin1Char('"') + field + QLatin1Char('"');
        out << fields.join(QLatin1Char(',')) << '\n';
    }
    return true;
}
