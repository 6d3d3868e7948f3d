#include "WidgetRegistry.h"

unsigned long long WidgetRegistry::add(QWidget* widget)
{
    forgetDeleted();
    m_widgets.emplace(++m_lastSerial, widget);
    return m_lastSerial;
}

QWidget* WidgetRegistry::find(unsigned long long serial, const char* function) const
{
    const auto entry = m_widgets.find(serial);
    QWidget* widget = entry == m_widgets.end() ? nullptr : entry->second.data();
    if (!widget)
        PyErr_Format(PyExc_RuntimeError, "%s: the widget has been destroyed", function);
    return widget;
}

bool WidgetRegistry::isLive(unsigned long long serial) const
{
    const auto entry = m_widgets.find(serial);
    return entry != m_widgets.end() && !entry->second.isNull();
}

// Entries of deleted widgets go when a widget is added, so that a host that
// replaces its widgets all day keeps as many entries as it has widgets.
void WidgetRegistry::forgetDeleted()
{
    for (auto entry = m_widgets.begin(); entry != m_widgets.end();) {
        if (entry->second.isNull())
            entry = m_widgets.erase(entry);
        else
            ++entry;
    }
}
