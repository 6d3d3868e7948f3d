#pragma once

#include "AllocationCounter.h"

#include <QByteArray>
#include <QEvent>
#include <QObject>

#include <memory>

// What the calls it was given allocated on the calling thread, summed.
class CallAllocations
{
public:
    template <typename Work>
    void count(Work&& work)
    {
        const AllocationCounter::Counts before = AllocationCounter::count();
        {
            AllocationCounter::Scope scope;
            work();
        }
        m_sum += AllocationCounter::count() - before;
        ++m_calls;
    }

    const AllocationCounter::Counts& sum() const { return m_sum; }
    int calls() const { return m_calls; }

private:
    AllocationCounter::Counts m_sum;
    int m_calls = 0;
};

// Counts the paint events of the widgets it filters alone: delivers each one
// itself, counting what it allocates, while `counting` is set.
class PaintEventAllocations : public QObject
{
public:
    CallAllocations allocations;
    bool counting = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!counting || m_delivering || event->type() != QEvent::Paint)
            return false;
        m_delivering = true;
        allocations.count([&] { watched->event(event); });
        m_delivering = false;
        return true;
    }

private:
    bool m_delivering = false;
};

// The allocations counted for one operator new and one QByteArray made on
// purpose: 2 when the counter works.
inline int countKnownAllocations()
{
    CallAllocations known;
    known.count([] {
        auto number = std::make_unique<int>(1);
        QByteArray bytes(64, char(*number));
        bytes.detach();
    });
    return int(known.sum().total);
}
