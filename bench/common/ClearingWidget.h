#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QSurfaceFormat>

// What Qt costs before any picture: a QOpenGLWidget that only clears, each
// frame to another colour so that no layer can skip the work. The floors the
// player's benchmarks measure against are made of these.
class ClearingWidget : public QOpenGLWidget, protected QOpenGLFunctions
{
protected:
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override
    {
        const float shade = float(m_frames++ % 64) / 64.0f;
        glClearColor(0.1f, shade, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

private:
    int m_frames = 0;
};

// The context the player's widget asks for; before QApplication exists.
inline void requestCoreProfile33()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
}
