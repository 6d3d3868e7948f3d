#pragma once

// The library's one place for what differs between Qt 5 and Qt 6.

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QOpenGLVersionFunctionsFactory>
#endif

// The 3.3 core table of `context`, or null when it offers less.
inline QOpenGLFunctions_3_3_Core* gl33Of(QOpenGLContext* context)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 moved the versioned tables out of QOpenGLContext into Qt6::OpenGL.
    return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
#else
    return context->versionFunctions<QOpenGLFunctions_3_3_Core>();
#endif
}

// One context's 3.3 core table, kept from one fetch to the next. Qt deletes
// a context's tables with its platform context: when the QOpenGLContext goes,
// and when a create() on it replaces the platform context, after which the
// same object hands out new tables. So the table is dropped as soon as the
// context is about to be destroyed; fetched again before that platform
// context is gone (from an aboutToBeDestroyed handler that runs after this
// one, as the widget's does), it is handed out without being kept.
class RememberedGL33
{
public:
    RememberedGL33() = default;
    RememberedGL33(const RememberedGL33&) = delete;
    RememberedGL33& operator=(const RememberedGL33&) = delete;
    ~RememberedGL33() { forget(); }

    bool isFor(const QOpenGLContext* context) const { return m_context == context; }

    // Makes this slot answer for `context` if it did not.
    QOpenGLFunctions_3_3_Core* tableOf(QOpenGLContext* context)
    {
        if (!isFor(context)) {
            forget();
            m_context = context;
            m_teardown = QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [this] { drop(); });
            m_deletion = QObject::connect(context, &QObject::destroyed, [this] { forget(); });
        }
        if (!m_known) {
            if (m_dropped && context->handle() == m_dropped)
                return gl33Of(context);
            m_table = gl33Of(context);
            m_known = true;
            m_dropped = nullptr;
        }
        return m_table;
    }

private:
    void drop()
    {
        m_dropped = m_context->handle();
        m_table = nullptr;
        m_known = false;
    }

    void forget()
    {
        QObject::disconnect(m_teardown);
        QObject::disconnect(m_deletion);
        m_context = nullptr;
        m_table = nullptr;
        m_known = false;
        m_dropped = nullptr;
    }

    QOpenGLContext* m_context = nullptr;
    QOpenGLFunctions_3_3_Core* m_table = nullptr;
    // False until fetched, and again once dropped.
    bool m_known = false;
    // The platform context whose tables are about to be deleted.
    const QPlatformOpenGLContext* m_dropped = nullptr;
    QMetaObject::Connection m_teardown;
    QMetaObject::Connection m_deletion;
};

// The 3.3 core table of whatever context is current on this thread, or null
// when none is current or it offers less. Renderers fetch it at each use and
// never keep it, so a call can never reach a context that is gone.
//
// Asking Qt for the table builds (and copies) a QOpenGLVersionProfile on the
// heap, so the answer is remembered per context.
inline QOpenGLFunctions_3_3_Core* currentGL33()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    // A few slots, so that widgets painting in turn do not evict each other.
    constexpr int slotCount = 4;
    thread_local RememberedGL33 remembered[slotCount];
    thread_local int nextSlot = 0;
    for (RememberedGL33& slot : remembered) {
        if (slot.isFor(context))
            return slot.tableOf(context);
    }
    RememberedGL33& slot = remembered[nextSlot];
    nextSlot = (nextSlot + 1) % slotCount;
    return slot.tableOf(context);
}
