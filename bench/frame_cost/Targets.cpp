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

QString allocationLine(const QString& what, const AllocationCheck::PerFrame& counts)
{
    return QStringLiteral("  heap allocations in the library's code per steady-state %1: %2 (target 0) %3; all callers "
                          "%4, GL driver %5\n")
        .arg(what)
        .arg(counts.program, 0, 'f', 2)
        .arg(counts.program == 0 ? QStringLiteral("MET") : QStringLiteral("MISSED"))
        .arg(counts.total, 0, 'f', 2)
        .arg(counts.glDriver, 0, 'f', 2);
}

} // namespace

QString report(const ResultTable& table, QSize size, const AllocationCheck* allocations)
{
    const QString refresh = QString::fromLatin1(PathNames::libraryYuvRefresh);
    QString out = QStringLiteral("Targets at %1x%2 (ratios of median ms per frame):\n").arg(size.width()).arg(size.height());
    out += line(QStringLiteral("library YUV path / reference"),
                table.ratio(size, QString::fromLatin1(PathNames::libraryYuv), QString::fromLatin1(PathNames::reference)),
                1.05);
    out += line(QStringLiteral("library refresh call / floor memcpy YUV"),
                table.ratio(size, refresh, QString::fromLatin1(PathNames::floorYuv)), 2.0);
    out += line(QStringLiteral("library refresh call / SDL_UpdateYUVTexture"),
                table.ratio(size, refresh, QString::fromLatin1(PathNames::sdlUpdate)), 1.0);
    const PathNames::RgbaRefresh& baseline = PathNames::rgbaRefreshes[0];
    for (const PathNames::RgbaRefresh& format : PathNames::rgbaRefreshes) {
        if (&format == &baseline)
            continue;
        const bool premultiplied = format.format == QImage::Format_ARGB32_Premultiplied;
        out += line(QStringLiteral("%1 refresh / %2 refresh")
                        .arg(QLatin1String(format.formatName), QLatin1String(baseline.formatName)),
                    table.ratio(size, QString::fromLatin1(format.path), QString::fromLatin1(baseline.path)),
                    premultiplied ? 2.0 : 1.2);
    }
    if (allocations) {
        for (const AllocationCheck::Path& path : allocations->library) {
            out += allocationLine(path.frames + QStringLiteral(" refresh"), path.refresh);
            out += allocationLine(path.frames + QStringLiteral(" paint"), path.paint);
        }
    }
    return out;
}

} // namespace Targets
