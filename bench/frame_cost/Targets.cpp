/*
 * Compares one run's measurements with fixed limits and returns the verdicts as text. report()
 * fetches each ratio from the result table by path name and hands it to line(), which prints MET
 * or MISSED. Heap allocation counts, when supplied, go through allocationLine() instead. Paths are
 * matched by their exact names from PathNames, so a path that was not run at this size reads "not
 * measured" rather than failing.
 */
#include "Targets.h"

#include "AllocationCheck.h"
#include "PathNames.h"
#include "ResultTable.h"

namespace Targets {
namespace {

// Relies on ResultTable::ratio() returning 0 for a missing row, in which case no verdict is
// printed. The limit itself still passes: 1.050 against 1.05 is MET, 1.051 is MISSED.
QString line(const QString& what, double measured, double limit)
{
    const bool known = measured > 0;
    return QStringLiteral("  %1: %2 (target <= %3) %4\n")
        .arg(what, known ? QString::number(measured, 'f', 3) : QStringLiteral("not measured"))
        .arg(limit, 0, 'f', 2)
        .arg(known ? (measured <= limit ? QStringLiteral("MET") : QStringLiteral("MISSED")) : QString());
}

// What a library call makes the heap do, the GL driver's share aside (the
// driver allocates below any upload or draw, the reference's too). The
// counter names the first caller outside the allocator, so allocations the
// library causes inside Qt (a QString converted, a version profile built)
// count as Qt's: they are counted here.
QString allocationLine(const QString& what, const AllocationCheck::PerFrame& counts, int allowed,
                       const QString& allowedFor)
{
    // The counts are averages per frame, so they can be fractions. With a total of 3.00 and a
    // driver share of 2.00, 1.00 is left, which meets a limit of 1 but misses a limit of 0.
    const double caused = counts.total - counts.glDriver;
    return QStringLiteral("  heap allocations per steady-state %1 outside the GL driver: %2 (target <= %3%4) %5; "
                          "GL driver %6\n")
        .arg(what)
        .arg(caused, 0, 'f', 2)
        .arg(allowed)
        .arg(allowedFor)
        .arg(caused <= allowed ? QStringLiteral("MET") : QStringLiteral("MISSED"))
        .arg(counts.glDriver, 0, 'f', 2);
}

} // namespace

// `allocations` may be null, which leaves out the heap lines. A size with no rows in the table
// still gives every ratio line, each marked as not measured.
QString report(const ResultTable& table, QSize size, const AllocationCheck* allocations)
{
    const QString refresh = QString::fromLatin1(PathNames::libraryYuvRefresh);
    QString out = QStringLiteral("Targets at %1x%2 (ratios of median ms per frame):\n").arg(size.width()).arg(size.height());
    using PathNames::Window;
    const QString library = QString::fromLatin1("library");
    const QString base = QString::fromLatin1(PathNames::baseLibrary);
    // Each window size is compared only with paths run in the same window, because scaling to half
    // the frame changes the work done.
    for (Window window : { Window::FrameSize, Window::HalfFrame }) {
        const QString suffix = PathNames::windowSuffix(window);
        out += line(QStringLiteral("library YUV path / reference%1").arg(suffix),
                    table.ratio(size, PathNames::yuvRepaint(library, window),
                                PathNames::referenceVariant(ReferenceYuvWidget::Mipmaps::CpuNeeded, window)),
                    1.05);
        out += line(QStringLiteral("library YUV path / base library's (one level)%1").arg(suffix),
                    table.ratio(size, PathNames::yuvRepaint(library, window), PathNames::yuvRepaint(base, window)),
                    1.25);
    }
    // These two compare the refresh call alone, without a paint, so their baselines are a bare
    // copy and a bare texture update.
    out += line(QStringLiteral("library refresh call / floor memcpy YUV"),
                table.ratio(size, refresh, QString::fromLatin1(PathNames::floorYuv)), 2.0);
    out += line(QStringLiteral("library refresh call / SDL_UpdateYUVTexture"),
                table.ratio(size, refresh, QString::fromLatin1(PathNames::sdlUpdate)), 1.0);
    // The first entry is the format that the others are measured against.
    const PathNames::RgbaRefresh& baseline = PathNames::rgbaRefreshes[0];
    for (const PathNames::RgbaRefresh& format : PathNames::rgbaRefreshes) {
        // Skips the baseline by address, which works only because the loop takes references; a
        // copy would never compare equal.
        if (&format == &baseline)
            continue;
        // The premultiplied format may take up to twice the baseline's time, the others only 10
        // percent more.
        const bool premultiplied = format.format == QImage::Format_ARGB32_Premultiplied;
        out += line(QStringLiteral("%1 refresh / %2 refresh")
                        .arg(QLatin1String(format.formatName), QLatin1String(baseline.formatName)),
                    table.ratio(size, QString::fromLatin1(format.path), QString::fromLatin1(baseline.path)),
                    premultiplied ? 2.0 : 1.1);
    }
    if (allocations) {
        // A refresh schedules its repaint with QWidget::update(), which posts one event.
        const QString updateEvent = QStringLiteral(", the event QWidget::update() posts");
        // Each path gives two lines: a refresh may allocate once, for the event named above, and a
        // paint not at all.
        for (const AllocationCheck::Path& path : allocations->library) {
            out += allocationLine(path.frames + QStringLiteral(" refresh call"), path.refresh, 1, updateEvent);
            out += allocationLine(path.frames + QStringLiteral(" paint event"), path.paint, 0, QString());
        }
    }
    return out;
}

} // namespace Targets
