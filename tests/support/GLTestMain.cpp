// Test entry point: a QApplication whose default surface format asks for a
// 3.3 core context, as every host of the library must.
#include "CoreProfileFormat.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char* argv[])
{
    useCoreProfileByDefault();
    // Lets a test see the widgets' GL objects from a context of its own.
    if (qEnvironmentVariableIsSet("OPENGLWIDGET_TEST_SHARE_CONTEXTS"))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
