#pragma once

#include <QString>

class ResultTable;

// A PNG of the table: one panel per frame size, one horizontal bar per path,
// median ms per frame on a logarithmic axis (the paths span three decades).
namespace BarChart {

bool writePng(const ResultTable& table, const QString& title, const QString& fileName);

} // namespace BarChart
