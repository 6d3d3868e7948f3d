#include "Targets.h"

#include "AllocationCheck.h"
#include "PathNames.h"
#include "ResultTable.h"

namespace Targets {
namespace {

QString line(const QString& what, double measured, double limit)
{
    const bool known = measured > 0;
    return QStringLiteral("  %1: %2 (target <= %3) %4\n")
        .arg(what, known ? QString::number(measured, 'f', 3) : QStringLiteral("not measured"))
        .arg(limit, 0, 'f', 2)
        .arg(known ? (measured <= limit ? QStringLiteral("MET") : QStringLiteral("MISSED")) : QString());
}

} // namespace

QString report(const ResultTable& table, QSize size, const AllocationCheck* allocations)
{
    const QString refresh = QString::fromLatin1(PathNames::libraryYuvRefresh);
    QString out = QStringLiteral("Targets at %1x%2 (ratios of median ms per frame):\n").arg(size.width()).arg(size.height());
    out += line(QStringLiteral("library YUV path / reference"),
                table.ratio(size, QString::fromLatin1(PathNames::libraryYuv), QString::fromLatin1(PathNames::reference)),
                1.15);
    out += line(QStringLiteral("library refresh call / floor memcpy YUV"),
                table.ratio(size, refresh, QString::fromLatin1(PathNames::floorYuv)), 2.0);
    out += line(QStringLiteral("library refresh call / SDL_UpdateYUVTexture"),
                table.ratio(size, refresh, QString::fromLatin1(PathNames::sdlUpdate)), 1.0);
    if (allocations) {
        const double total = allocations->refresh.total;
        const double belowGL = allocations->refresh.glDriver;
        out += QStringLiteral("  heap allocations per steady-state refreshYUV420Image: %1 (target 0) %2; %3 of "
                              "them below GL, in the driver\n")
                   .arg(total, 0, 'f', 2)
                   .arg(total == 0 ? QStringLiteral("MET") : QStringLiteral("MISSED"))
                   .arg(belowGL, 0, 'f', 2);
    }
    return out;
}

} // namespace Targets
