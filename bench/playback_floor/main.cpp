// Qt's own cost of showing a QOpenGLWidget: a widget of the player's video
// size that only clears, repainted at a clip's frame rate for a clip's length.
// Each frame is still composed into the window by Qt, which on software GL is
// most of the cost, so the playback benchmark takes this program's CPU time
// per frame as the floor under the player's.
//
//   playback_floor --size 960x540 --fps 60 --seconds 10
//
// Prints "frames=N seconds=S" when done; the caller measures the CPU time.
#include "ClearingWidget.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

QSize parseSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

} // namespace

int main(int argc, char* argv[])
{
    requestCoreProfile33();
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("size"), QStringLiteral("Widget size."), QStringLiteral("WxH"),
                      QStringLiteral("960x540")});
    parser.addOption({QStringLiteral("fps"), QStringLiteral("Repaints per second."), QStringLiteral("N"),
                      QStringLiteral("30")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("How long to run."), QStringLiteral("S"),
                      QStringLiteral("10")});
    parser.process(app);
    const QSize size = parseSize(parser.value(QStringLiteral("size")));
    const double fps = parser.value(QStringLiteral("fps")).toDouble();
    const double seconds = parser.value(QStringLiteral("seconds")).toDouble();
    if (size.isEmpty() || fps <= 0 || seconds <= 0) {
        std::fprintf(stderr, "playback_floor: give --size WxH, --fps and --seconds above 0\n");
        return 2;
    }

    ClearingWidget widget;
    widget.resize(size);
    widget.show();

    // Frame n is asked for at n / fps from the first swap, as a paced player
    // would: never more often than the rate, never two repaints per frame.
    const int frameCount = int(std::lround(fps * seconds));
    int framesShown = 0;
    QElapsedTimer clock;
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &widget, [&] { widget.update(); });
    QObject::connect(&widget, &QOpenGLWidget::frameSwapped, &widget, [&] {
        if (framesShown++ == 0)
            clock.start();
        if (framesShown >= frameCount) {
            app.quit();
            return;
        }
        const double due = framesShown * 1000.0 / fps;
        tick.start(std::max(0, int(std::lround(due - double(clock.nsecsElapsed()) / 1e6))));
    });
    const int result = app.exec();
    std::printf("frames=%d seconds=%.3f\n", framesShown, double(clock.nsecsElapsed()) / 1e9);
    return result;
}
