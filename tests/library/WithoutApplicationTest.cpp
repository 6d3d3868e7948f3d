// A host that creates the widget before there is a QApplication, or with a
// QCoreApplication only: Qt cannot use a widget there, so none is made.
#include "LogCapture.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

TEST(WithoutQApplication, CreatingGivesNoWidgetAndOneError)
{
    struct Case
    {
        const char* name;
        bool coreApplication;
    };
    const Case cases[] = {
        { "no application object", false },
        { "a QCoreApplication", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        int argc = 1;
        char name[] = "test_without_application";
        char* argv[] = { name, nullptr };
        std::unique_ptr<QCoreApplication> app;
        if (c.coreApplication)
            app = std::make_unique<QCoreApplication>(argc, argv);

        EXPECT_EQ(createOpenGLWidget(nullptr), nullptr);
        ASSERT_EQ(log.records().size(), 1u) << log.dump();
        EXPECT_EQ(log.records()[0].level, spdlog::level::err);
        EXPECT_EQ(log.records()[0].message,
                  "createOpenGLWidget: there is no QApplication; create one before any widget");
    }
}

// No QApplication here, unlike every other test's main.
int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
