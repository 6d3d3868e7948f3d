#pragma once

#include "FramePath.h"
#include "FrameTimer.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

// Every path's cost at every size, and its ratios to the comparison paths of
// the same size (medians of wall time per frame).
class ResultTable
{
public:
    struct Row
    {
        QSize size;
        QString path;
        FrameInput input;
        FrameCost cost;
        QString evidence;
    };

    void add(const Row& row);
    const QVector<Row>& rows() const { return m_rows; }
    QVector<QSize> sizes() const;

    // Median of `path` at `size` over median of `baseline`; 0 when either is missing.
    double ratio(QSize size, const QString& path, const QString& baseline) const;
    // Over the memcpy floor of the same input kind.
    double floorRatio(const Row& row) const;
    const Row* find(QSize size, const QString& path) const;

    QString text() const;
    bool writeCsv(const QString& fileName) const;

private:
    QStringList cells(const Row& row) const;

    QVector<Row> m_rows;
};
