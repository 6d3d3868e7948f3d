// The helpers the renderers reach GL through: the per-thread memory of 3.3
// function tables and the texture readback.
#include "GLShader/GLFunctions.h"
#include "GLShader/TextureReadback.h"
#include "GLTestSupport.h"

#include <QOpenGLTexture>

// QOpenGLContext::create() on a context that exists destroys it first, which
// deletes its function tables while the object lives on; the table fetched
// before must not be handed out afterwards, also when a handler of
// aboutToBeDestroyed (as the widget's, which reads its textures back) fetches
// it while the context goes.
TEST(CurrentGL33, ATableIsForgottenWhenItsContextIsCreatedAgain)
{
    for (bool fetchWhileGoing : { false, true }) {
        SCOPED_TRACE(fetchWhileGoing ? "fetched while the context goes" : "not fetched while it goes");
        // Outlives the context, whose deletion runs the handler once more.
        QOpenGLFunctions_3_3_Core* fetchedWhileGoing = nullptr;
        OffscreenGL gl;
        ASSERT_TRUE(gl.isValid());
        ASSERT_NE(currentGL33(), nullptr);
        if (fetchWhileGoing)
            QObject::connect(gl.context(), &QOpenGLContext::aboutToBeDestroyed,
                             [&] { fetchedWhileGoing = currentGL33(); });

        ASSERT_TRUE(gl.context()->create());
        if (fetchWhileGoing) {
            EXPECT_NE(fetchedWhileGoing, nullptr);
        }
        gl.makeCurrent();
        QOpenGLFunctions_3_3_Core* table = currentGL33();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table, gl33Of(gl.context())) << "the table of the destroyed context was handed out";
        GLint major = 0;
        table->glGetIntegerv(GL_MAJOR_VERSION, &major);
        EXPECT_GE(major, 3);
        EXPECT_EQ(gl.drainErrors(), 0);
    }
}

TEST(TextureReadback, ANullDestinationIsRefusedBeforeGLWritesIntoIt)
{
    OffscreenGL gl;
    ASSERT_TRUE(gl.isValid());
    QOpenGLTexture texture(QOpenGLTexture::Target2D);
    texture.setSize(4, 4);
    texture.setFormat(QOpenGLTexture::RGBA8_UNorm);
    texture.allocateStorage();

    EXPECT_FALSE(TextureReadback::readLevel0(&texture, QOpenGLTexture::RGBA, nullptr));
    EXPECT_EQ(gl.drainErrors(), 0);
    texture.destroy();
}
