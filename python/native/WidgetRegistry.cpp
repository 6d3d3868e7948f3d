#include "WidgetRegistry.h"

#include <QThread>

void WidgetRegistry::add(QWidget* widget)
{
    m_widgets[widget] = widget;
}

QWidget* WidgetRegistry::find(unsigned long long address, const char* function) const
{
    const auto entry = m_widgets.find(reinterpret_cast<const void*>(address));
    if (entry == m_widgets.end()) {
        PyErr_Format(PyExc_TypeError, "%s: not a widget of openglwidget (make one with openglwidget.create())",
                     function);
        return nullptr;
    }
    QWidget* widget = entry->second.data();
    if (!widget) {
        PyErr_Format(PyExc_RuntimeError, "%s: the widget has been destroyed", function);
        return nullptr;
    }
    if (widget->thread() != QThread::currentThread()) {
        PyErr_Format(PyExc_RuntimeError,
                     "%s: called from another thread; the library refuses calls off the widget's (GUI) thread",
                     function);
        return nullptr;
    }
    return widget;
}
