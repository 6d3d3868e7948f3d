#include "CurrentContextKeeper.h"

CurrentContextKeeper::CurrentContextKeeper()
    : m_previous(QOpenGLContext::currentContext())
    , m_previousSurface(m_previous ? m_previous->surface() : nullptr)
{
}

CurrentContextKeeper::~CurrentContextKeeper()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (m_previous) {
        if (current != m_previous || m_previous->surface() != m_previousSurface)
            m_previous->makeCurrent(m_previousSurface);
    } else if (current) {
        current->doneCurrent();
    }
}
