#pragma once

#include <Python.h>

#include <QPointer>
#include <QWidget>

#include <unordered_map>

// The widgets this module made, so that a call can tell a widget of the
// library from any other object, and a destroyed one (by destroy() or by its
// parent) from a live one, without touching freed memory. Used with the GIL
// held.
class WidgetRegistry
{
public:
    void add(QWidget* widget);

    // The live widget at `address`, usable from the calling thread; null with
    // TypeError (not one of ours), or RuntimeError (destroyed, or another
    // thread: the library would refuse the call) set. `function` names the
    // call in the message.
    QWidget* find(unsigned long long address, const char* function) const;

private:
    // Entries stay after their widget is gone: that is how "destroyed" is told.
    std::unordered_map<const void*, QPointer<QWidget>> m_widgets;
};
