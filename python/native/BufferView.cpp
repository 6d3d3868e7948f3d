/*
 * Acquires a Python object's buffer, accepts it only if its items are single bytes, and releases
 * it on destruction.
 */
#include "BufferView.h"

#include <cstring>

namespace {

// numpy's uint8 and int8, bytes' 'B', and the 'c' of ctypes arrays.
bool holdsBytes(const Py_buffer& view)
{
    if (view.itemsize != 1)
        return false;
    // A null format means unsigned bytes in the buffer protocol. A byte-order prefix says nothing
    // about single bytes, so it is skipped.
    const char* format = view.format ? view.format : "B";
    if (format[0] == '<' || format[0] == '>' || format[0] == '=' || format[0] == '@' || format[0] == '|')
        ++format;
    return std::strcmp(format, "B") == 0 || std::strcmp(format, "b") == 0 || std::strcmp(format, "c") == 0;
}

} // namespace

BufferView::~BufferView()
{
    if (m_acquired)
        PyBuffer_Release(&m_view);
}

bool BufferView::acquire(PyObject* object, const char* what)
{
    if (PyObject_GetBuffer(object, &m_view, PyBUF_RECORDS_RO) != 0) {
        PyErr_Format(PyExc_TypeError, "%s must be a buffer of bytes (bytes, bytearray, memoryview, numpy uint8), not %.100s",
                     what, Py_TYPE(object)->tp_name);
        return false;
    }
    // Set before the format check, so that the destructor also releases a buffer refused there.
    m_acquired = true;
    if (!holdsBytes(m_view)) {
        PyErr_Format(PyExc_TypeError, "%s must hold bytes (uint8), not items of format '%s' and %zd bytes", what,
                     m_view.format ? m_view.format : "B", m_view.itemsize);
        return false;
    }
    return true;
}
