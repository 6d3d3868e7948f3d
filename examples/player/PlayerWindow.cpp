#include "PlayerWindow.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QOpenGLWidget>
#include <QVBoxLayout>

PlayerWindow::PlayerWindow(QWidget* parent)
    : QWidget(parent)
    , m_video(qobject_cast<QOpenGLWidget*>(createOpenGLWidget(this)))
    , m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("OpenGLWidget player"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_video->setMinimumSize(160, 90);
    layout->addWidget(m_video, 1);
    m_status->setContentsMargins(6, 3, 6, 3);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);
    m_video->resize(960, 540);
    resize(960, 540 + m_status->sizeHint().height());
}

PlayerWindow::~PlayerWindow()
{
    destroyOpenGLWidget(m_video);
}

void PlayerWindow::setStatus(const QString& text)
{
    m_status->setText(text);
}

bool PlayerWindow::saveScreenshot(const QString& path) const
{
    return m_video->grabFramebuffer().save(path, "PNG");
}

void PlayerWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        Q_EMIT togglePathRequested();
        break;
    case Qt::Key_Y:
        Q_EMIT pathRequested(PushPath::Yuv420);
        break;
    case Qt::Key_R:
        Q_EMIT pathRequested(PushPath::Rgba);
        break;
    case Qt::Key_Q:
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
