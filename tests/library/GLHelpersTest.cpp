// The helpers the renderers reach GL through: the one place a 3.3 function
// table is resolved, and the texture readback.
#include "GLShader/GLFunctions.h"
#include "GLShader/TextureReadback.h"
#include "GLTestSupport.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLTexture>

// The widget resolves its table once for each context Qt gives it. A table
// whose context is destroyed (QOpenGLContext::create() on a live context
// destroys it first, as a re-created widget context is a new one) is marked
// unresolved by Qt, so resolving it again fetches the new context's functions
// instead of keeping those of the context that went.
TEST(GL33, ATableIsResolvedAfreshForAContextCreatedAgain)
{
    QOffscreenSurface surface;
    surface.setFormat(QSurfaceFormat::defaultFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    {
        QOpenGLFunctions_3_3_Core table;
        const int before = GL33::resolutionCount();
        ASSERT_TRUE(GL33::resolve(table));
        EXPECT_EQ(GL33::resolutionCount(), before + 1);

        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&surface));
        ASSERT_TRUE(GL33::resolve(table));
        EXPECT_EQ(GL33::resolutionCount(), before + 2);
        GLint major = 0;
        table.glGetIntegerv(GL_MAJOR_VERSION, &major);
        EXPECT_GE(major, 3);
        EXPECT_EQ(table.glGetError(), GLenum(GL_NO_ERROR));
        // The table goes before its context, as the widget's does.
    }
    context.doneCurrent();
}

TEST(GL33, NoTableWithoutACurrentContext)
{
    OffscreenGL gl;
    ASSERT_TRUE(gl.isValid());
    gl.context()->doneCurrent();
    QOpenGLFunctions_3_3_Core table;
    EXPECT_FALSE(GL33::resolve(table));
}

TEST(TextureReadback, ANullDestinationIsRefusedBeforeGLWritesIntoIt)
{
    OffscreenGL gl;
    ASSERT_TRUE(gl.isValid());
    QOpenGLTexture texture(QOpenGLTexture::Target2D);
    texture.setSize(4, 4);
    texture.setFormat(QOpenGLTexture::RGBA8_UNorm);
    texture.allocateStorage();

    EXPECT_FALSE(TextureReadback::readLevel0(gl.functions(), &texture, QOpenGLTexture::RGBA, nullptr));
    EXPECT_EQ(gl.drainErrors(), 0);
    texture.destroy();
}
