#pragma once

#include <Python.h>

#include <QPointer>
#include <QWidget>

#include <unordered_map>

// The widgets this module made, each under a serial number of its own that
// is never given again: a widget at the address of a deleted one is another
// serial, so a reference to the deleted one cannot reach it. A QPointer tells
// when Qt deleted a widget, whoever deleted it. Used on the GUI thread with
// the GIL held.
class WidgetRegistry
{
public:
    // The serial that names `widget` from now on.
    unsigned long long add(QWidget* widget);

    // The widget named `serial` while it lives; null with RuntimeError set
    // once Qt deleted it. `function` names the call in the message.
    QWidget* find(unsigned long long serial, const char* function) const;

    bool isLive(unsigned long long serial) const;

private:
    void forgetDeleted();

    unsigned long long m_lastSerial = 0;
    std::unordered_map<unsigned long long, QPointer<QWidget>> m_widgets;
};
