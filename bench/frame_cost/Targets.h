#pragma once

#include <QSize>
#include <QString>

class ResultTable;
struct AllocationCheck;

// The performance targets, read off one run at one size.
namespace Targets {

// One line per target with the measured ratio and whether it is met.
QString report(const ResultTable& table, QSize size, const AllocationCheck* allocations);

} // namespace Targets
