// Qt's own cost of a wall: the player's window layout (a grid of N widgets
// with 2 pixel gaps in a 1920x1080 area, a status line under it) made of plain
// QOpenGLWidgets that only clear, all repainted together at the frame rate.
// What the player's wall costs above this is what the player and the library
// add. Run by scripts/bench.sh wall.
//
//   wall_floor TILES FPS SECONDS
#include "ClearingWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

class FlushCounter : public QWidget
{
public:
    qint64 flushes = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++flushes;
        return QWidget::event(event);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    requestCoreProfile33();
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: wall_floor TILES FPS SECONDS\n");
        return 2;
    }
    const int tiles = std::atoi(argv[1]);
    const double framesPerSecond = std::atof(argv[2]);
    const double seconds = std::atof(argv[3]);

    FlushCounter window;
    auto* grid = new QWidget(&window);
    QPalette black = grid->palette();
    black.setColor(QPalette::Window, Qt::black);
    grid->setPalette(black);
    grid->setAutoFillBackground(true);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);
    const int columns = int(std::ceil(std::sqrt(double(tiles))));
    std::vector<ClearingWidget*> widgets;
    for (int i = 0; i < tiles; ++i) {
        widgets.push_back(new ClearingWidget);
        gridLayout->addWidget(widgets.back(), i / columns, i % columns);
    }
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grid, 1);
    auto* status = new QLabel(QStringLiteral("floor: %1 widgets that only clear").arg(tiles), &window);
    status->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(status);
    window.resize(1920, 1080 + status->sizeHint().height());
    window.show();

    QTimer repaint;
    repaint.setTimerType(Qt::PreciseTimer);
    QObject::connect(&repaint, &QTimer::timeout, [&] {
        for (ClearingWidget* widget : widgets)
            widget->update();
    });
    repaint.start(int(std::lround(1000.0 / framesPerSecond)));
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(int(seconds * 1000.0), &app, &QApplication::quit);
    const int result = QApplication::exec();
    std::printf("floor tiles=%d fps=%.1f flushes=%lld flushes_per_s=%.1f\n", tiles, framesPerSecond,
                window.flushes, double(window.flushes) * 1000.0 / double(clock.elapsed()));
    return result;
}
