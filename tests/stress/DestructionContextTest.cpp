// Whichever way a shown widget is destroyed, the context the host had current
// before is current again once the widget is gone.

#include "GLTestSupport.h"
#include "LogCapture.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QOpenGLContext>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

struct DestructionCase
{
    const char* name;
    // Shown as a window of its own rather than as the first child of `window`.
    bool ownWindow;
    // Destroys `widget` and returns the context that was current right after
    // the widget was gone.
    std::function<QOpenGLContext*(QWidget* widget, std::unique_ptr<QWidget>& window)> destroy;
};

void PrintTo(const DestructionCase& destruction, std::ostream* out)
{
    *out << destruction.name;
}

class DestructionGivesContextBack : public ::testing::TestWithParam<DestructionCase>
{
};

TEST_P(DestructionGivesContextBack, HostContextIsCurrentAfterwards)
{
    LogCapture log;
    OffscreenGL host;
    ASSERT_TRUE(host.isValid());
    QWidget* widget = createOpenGLWidget(nullptr);
    std::unique_ptr<QWidget> window;
    if (GetParam().ownWindow) {
        widget->resize(32, 32);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        processEvents();
    } else {
        window = showInWindow(widget, QSize(32, 32));
    }

    host.makeCurrent();
    EXPECT_EQ(GetParam().destroy(widget, window), host.context());
    host.makeCurrent();
    EXPECT_EQ(host.drainErrors(), 0) << "the widget's teardown reached the host's context";
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, DestructionGivesContextBack,
    ::testing::Values(DestructionCase { "destroyOpenGLWidget", false,
                                        [](QWidget* widget, std::unique_ptr<QWidget>&) {
                                            destroyOpenGLWidget(widget);
                                            return QOpenGLContext::currentContext();
                                        } },
                      DestructionCase { "plainDelete", false,
                                        [](QWidget* widget, std::unique_ptr<QWidget>&) {
                                            delete widget;
                                            return QOpenGLContext::currentContext();
                                        } },
                      DestructionCase { "ownWindowDestroyed", true,
                                        [](QWidget* widget, std::unique_ptr<QWidget>&) {
                                            destroyOpenGLWidget(widget);
                                            return QOpenGLContext::currentContext();
                                        } },
                      DestructionCase { "ownWindowDeleted", true,
                                        [](QWidget* widget, std::unique_ptr<QWidget>&) {
                                            delete widget;
                                            return QOpenGLContext::currentContext();
                                        } },
                      DestructionCase { "parentDeleted", false,
                                        [](QWidget*, std::unique_ptr<QWidget>& window) {
                                            // Children go in the order they were added; what Qt does
                                            // to the current context when it tears down the window
                                            // itself afterwards is not the widget's doing.
                                            QOpenGLContext* currentAfterWidget = nullptr;
                                            auto* laterSibling = new QObject(window.get());
                                            QObject::connect(laterSibling, &QObject::destroyed, [&] {
                                                currentAfterWidget = QOpenGLContext::currentContext();
                                            });
                                            window.reset();
                                            return currentAfterWidget;
                                        } }),
    [](const ::testing::TestParamInfo<DestructionCase>& info) { return std::string(info.param.name); });

} // namespace
