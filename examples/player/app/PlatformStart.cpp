/*
 * Swaps Qt's message handler for one that queues messages, and on release puts the former handler
 * back and replays the queue in order. Queue and former handler are shared by the whole process
 * rather than kept in the object, so only one holder may exist at a time.
 */
#include "app/PlatformStart.h"

#include "base/PlayerMessages.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

struct HeldMessage
{
    QtMsgType type;
    // A copy, since the context's pointer need not outlive the handler call.
    QByteArray category;
    QString text;
};

QList<HeldMessage>& heldMessages()
{
    static QList<HeldMessage> messages;
    return messages;
}

QtMessageHandler qtHandler = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        reportError(QStringLiteral("no display: set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run"), 0);
        std::fflush(stderr);
        // Qt is half way through starting its platform: nothing of it is to be run down.
        std::_Exit(playbackError);
    }
    heldMessages().append({type, QByteArray(context.category), text});
}

} // namespace

PlatformStart::PlatformStart()
{
    qtHandler = qInstallMessageHandler(holdMessage);
}

PlatformStart::~PlatformStart()
{
    release();
}

void PlatformStart::release()
{
    if (!m_holding)
        return;
    m_holding = false;
    // Comes before the replay: with holdMessage still installed, replayed messages would be
    // appended to the list being walked.
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage& message : heldMessages()) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages().clear();
}
