// Widgets created, fed, moved between windows, hidden and destroyed in every
// way a host can, hundreds of times, with the host's own context current
// between the calls. Contexts are not shared here, so moving a widget into
// another window makes Qt destroy its context and build a new one.

#include "GLTestSupport.h"
#include "LogCapture.h"
#include "StressSupport.h"
#include "TestAccess.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

int cycleCount()
{
    // A manual long run raises this; the default keeps the test well under a minute.
    const char* value = std::getenv("OGW_STRESS_CYCLES");
    return value ? std::atoi(value) : 200;
}

// The caller owns the returned window and has to delete it. The layout without margins lets the
// one widget added later fill the whole window.
QWidget* makeWindow(QSize size)
{
    auto* window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    window->resize(size);
    return window;
}

// Needs a window that already has a layout, as makeWindow builds it. Qt hides a widget when it
// gets a new parent, so it has to be shown again explicitly, also when it moves out of a window
// where it was visible.
void placeIn(QWidget* window, QWidget* widget)
{
    widget->setParent(window);
    window->layout()->addWidget(widget);
    widget->show();
    window->show();
}

// The order counts: the test casts i % 3 to this type, so 0 is Api, 1 is ParentDeleted and 2 is
// PlainDelete.
enum class Destruction { Api, ParentDeleted, PlainDelete };

class LifecycleStress : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a usable host context.
    void SetUp() override { ASSERT_TRUE(m_hostGL.isValid()); }

    // Alternates RGBA and YUV input so that the widget has to switch paths within one call. It
    // ends on red, which the centre pixel check after the move relies on.
    void pushFrames(QWidget* widget, int i)
    {
        QImage rgba = cycledImage(i, Qt::red);
        m_host.call("refreshRGBAImage", [&] { refreshRGBAImage(widget, rgba); });
        Image_YUV420P yuv = yuvFrame(cycledSize(i, QSize(6, 4)), char(200));
        m_host.call("refreshYUV420Image", [&] { refreshYUV420Image(widget, &yuv); });
        const QImage viaYuv = cycledImage(i + 1, Qt::blue);
        m_host.call("testShowYUV420Image", [&] { static_cast<PlayerGLWidget*>(widget)->testShowYUV420Image(viaYuv); });
        // Switch back, so the last frame of every cycle is a known RGBA one.
        m_host.call("refreshRGBAImage", [&] { refreshRGBAImage(widget, rgba); });
    }

    // Runs a call that must write exactly one err record.
    template <typename Call>
    void provokeOneError(const char* what, Call&& call)
    {
        const std::size_t before = m_log.errors().size();
        m_host.call(what, call);
        EXPECT_EQ(m_log.errors().size(), before + 1) << m_log.dump();
        // Stores the running total rather than adding one; expectOnlyProvokedErrors compares it
        // with the log at the end of the cycle.
        m_provokedErrors = m_log.errors().size();
    }

    void provokeBadInputs(QWidget* widget)
    {
        provokeOneError("destroyOpenGLWidget(nullptr)", [] { destroyOpenGLWidget(nullptr); });
        Image_YUV420P shortPlanes = yuvFrame(QSize(8, 8), char(16));
        // One byte less than yuvFrame made, while the frame's stated size stays the same.
        shortPlanes.yData.chop(1);
        provokeOneError("refreshYUV420Image(short planes)", [&] { refreshYUV420Image(widget, &shortPlanes); });
        QWidget foreign;
        // Not wrapped in provokeOneError: an err record from this call would push the log past
        // m_provokedErrors and fail the cycle.
        m_host.call("refreshRGBAImage(foreign)", [&] { refreshRGBAImage(&foreign, m_solid); });
    }

    ::testing::AssertionResult noPendingGLError(QWidget* widget)
    {
        // GL errors are kept per context, so the widget's own context must be current for the
        // query. The widget must be initialised by then, or context() has nothing to return.
        // Afterwards doneCurrent leaves no context current.
        auto* gl = static_cast<QOpenGLWidget*>(widget);
        gl->makeCurrent();
        const GLenum code = gl->context()->functions()->glGetError();
        gl->doneCurrent();
        if (code == GL_NO_ERROR)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pending GL error 0x" << std::hex << code;
    }

    // Log and counter are reset together, so every cycle starts from zero. A normal cycle provokes
    // two errors, from the null destroy and the short planes, and expects exactly 2 here; the call
    // after the loop expects 0.
    void expectOnlyProvokedErrors(int cycle)
    {
        ASSERT_EQ(m_log.errors().size(), m_provokedErrors) << "cycle " << cycle << "\n" << m_log.dump();
        m_log.clear();
        m_provokedErrors = 0;
    }

    // ParentDeleted needs a real parent, since deleting the parent is all that destroys the
    // widget. In the other cases the widget goes first and leaves its parent's child list, so
    // deleting the parent afterwards doesn't delete it twice; a null parent is fine there.
    void destroy(QWidget* widget, QWidget* parent, Destruction how)
    {
        switch (how) {
        case Destruction::Api:
            m_host.call("destroyOpenGLWidget", [&] { destroyOpenGLWidget(widget); });
            break;
        case Destruction::ParentDeleted:
            // Qt's teardown of the host's own window leaves no context current;
            // destruction_context_tests checks the widget's part of it.
            delete parent;
            return;
        case Destruction::PlainDelete:
            m_host.call("delete widget", [&] { delete widget; });
            break;
        }
        delete parent;
    }

    LogCapture m_log;
    // Must stay declared before m_host, whose initialiser takes its context and surface from here.
    OffscreenGL m_hostGL;
    HostContextGuard m_host { m_hostGL.context(), m_hostGL.surface() };
    std::size_t m_provokedErrors = 0;
    QImage m_solid = solidImage(QSize(4, 4), Qt::green);
};

TEST_F(LifecycleStress, CreateFeedMoveHideDestroy)
{
    const int cycles = cycleCount();
    // One widget lives through every cycle beside the ones that come and go.
    std::unique_ptr<QWidget> residentWindow(makeWindow(QSize(40, 40)));
    QWidget* resident = m_host.call("createOpenGLWidget", [&] { return createOpenGLWidget(residentWindow.get()); });
    placeIn(residentWindow.get(), resident);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(residentWindow.get()));
    ASSERT_TRUE(waitUntilInitialised(resident));

    std::size_t rssAfterWarmUp = 0;
    // The baseline is taken after the first cycles have filled caches: 200 cycles give min(20,
    // 100) = 20, a run of 10 gives 5.
    const int warmUpCycles = std::min(20, cycles / 2);
    int contextsRecreated = 0;
    for (int i = 0; i < cycles; ++i) {
        if (i == warmUpCycles)
            rssAfterWarmUp = residentBytes();

        QWidget* windowA = makeWindow(QSize(64, 48));
        QWidget* parented = m_host.call("createOpenGLWidget", [&] { return createOpenGLWidget(windowA); });
        QWidget* loose = m_host.call("createOpenGLWidget(nullptr)", [&] { return createOpenGLWidget(nullptr); });
        // Not shown yet: refused with a warning, nothing else.
        m_host.call("refreshRGBAImage(not shown)", [&] { refreshRGBAImage(parented, m_solid); });

        placeIn(windowA, parented);
        loose->resize(32, 32);
        loose->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windowA));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(loose));
        ASSERT_TRUE(waitUntilInitialised(parented)) << "cycle " << i;
        ASSERT_TRUE(waitUntilInitialised(loose)) << "cycle " << i;

        pushFrames(parented, i);
        pushFrames(loose, i);
        pushFrames(resident, i);

        // Into another top-level window: the old context goes, a new one comes.
        QWidget* windowB = makeWindow(QSize(56, 40));
        int teardowns = 0;
        // Connected before the move, because context() returns a different object afterwards. Only
        // the old context is watched, so a cycle adds one at most.
        QObject::connect(static_cast<QOpenGLWidget*>(parented)->context(), &QOpenGLContext::aboutToBeDestroyed,
                         [&teardowns] { ++teardowns; });
        placeIn(windowB, parented);
        // Only after parented has moved to windowB; as a child of windowA it would be deleted
        // along with it.
        delete windowA;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windowB));
        ASSERT_TRUE(waitUntilInitialised(parented)) << "cycle " << i;
        contextsRecreated += teardowns;
        pushFrames(parented, i + 3);
        const QImage shown = grab(parented);
        ASSERT_TRUE(pixelNear(shown, QPoint(shown.width() / 2, shown.height() / 2), Qt::red)) << "cycle " << i;

        loose->hide();
        // Lets Qt handle the hide before the widget is shown again.
        processEvents();
        loose->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(loose));
        pushFrames(loose, i + 5);

        provokeBadInputs(parented);
        ASSERT_TRUE(noPendingGLError(parented)) << "cycle " << i;
        ASSERT_TRUE(noPendingGLError(loose)) << "cycle " << i;

        // The two remainders pair up differently over six cycles, so each way of destroying
        // parented meets both ways of destroying loose. Cycle 0 uses Api with PlainDelete, cycle 1
        // ParentDeleted with Api.
        destroy(parented, windowB, Destruction(i % 3));
        destroy(loose, nullptr, i % 2 ? Destruction::Api : Destruction::PlainDelete);
        processEvents();
        expectOnlyProvokedErrors(i);
    }
    ASSERT_TRUE(noPendingGLError(resident));
    // Destroyed ahead of its window, so the reset below finds no widget left to delete.
    m_host.call("destroyOpenGLWidget", [&] { destroyOpenGLWidget(resident); });
    residentWindow.reset();
    processEvents();
    expectOnlyProvokedErrors(cycles);

    m_host.makeCurrent();
    EXPECT_EQ(m_hostGL.drainErrors(), 0) << "a library call reached the host's context";
    for (const auto& [what, count] : m_host.callsThatLostTheContext())
        ADD_FAILURE() << what << " left the host's context not current " << count << " times";
    EXPECT_EQ(contextsRecreated, cycles) << "every move into another window should replace the context";

    // The subtraction is unsigned, so the baseline is capped at the current size: with 100 MiB
    // after warm-up and 90 MiB now, growth is 90 - 90 = 0 instead of a huge wrapped number.
    const std::size_t growth = residentBytes() - std::min(residentBytes(), rssAfterWarmUp);
    std::cout << "cycles survived: " << cycles << ", host-context checks: " << m_host.callsChecked()
              << ", contexts re-created: " << contextsRecreated << ", RSS after warm-up: " << rssAfterWarmUp / 1024
              << " KiB, growth: " << growth / 1024 << " KiB\n";
    RecordProperty("cycles", cycles);
    RecordProperty("rss_growth_kib", int(growth / 1024));
    // AddressSanitizer holds freed memory back in quarantine, so resident memory grows there
    // without a leak. Otherwise the limit is 32 MiB, 33554432 bytes.
    if (!builtWithAddressSanitizer()) {
        EXPECT_LT(growth, std::size_t(32) << 20) << "resident memory grew by " << growth << " bytes";
    }
}

} // namespace
