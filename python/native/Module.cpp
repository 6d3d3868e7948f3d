// The native half of the openglwidget package, built once per Qt major
// version. It names its widgets by the registry's serials and takes other Qt
// objects (a parent, a QImage) by C++ address; the package's Python half
// turns those into and out of the wrappers of the binding in use.

#include "BufferView.h"
#include "RgbaArray.h"
#include "WidgetRegistry.h"
#include "YuvPlanes.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QApplication>
#include <QSurfaceFormat>
#include <QThread>

#include <climits>
#include <new>
#include <stdexcept>
#include <string>

namespace {

WidgetRegistry registry;
// Calls run on the GUI thread alone (others are refused first), one at a time.
std::vector<char> packingBuffers[3];

// Runs `work` without the GIL. An exception from it (an allocation that
// failed, in the library or here) must not cross into the interpreter: it
// becomes a MemoryError or RuntimeError, and false.
template <typename Work>
bool runWithoutGil(Work&& work)
{
    bool outOfMemory = false;
    std::string failure;
    Py_BEGIN_ALLOW_THREADS
    try {
        work();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Py_END_ALLOW_THREADS
    if (outOfMemory) {
        PyErr_NoMemory();
        return false;
    }
    if (!failure.empty()) {
        PyErr_SetString(PyExc_RuntimeError, failure.c_str());
        return false;
    }
    return true;
}

bool onGuiThread(const char* function)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        PyErr_Format(PyExc_RuntimeError, "%s: there is no QApplication; create one first", function);
        return false;
    }
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        PyErr_Format(PyExc_RuntimeError, "%s: called from another thread; it must be called on the GUI thread",
                     function);
        return false;
    }
    return true;
}

// `parentSerial` is the parent's serial when it is one of this module's
// widgets, else 0: its address alone may be a deleted widget's.
PyObject* create(PyObject*, PyObject* args)
{
    unsigned long long parentAddress = 0;
    unsigned long long parentSerial = 0;
    if (!PyArg_ParseTuple(args, "KK:create", &parentAddress, &parentSerial) || !onGuiThread("create"))
        return nullptr;
    if (parentSerial && !registry.isLive(parentSerial)) {
        PyErr_SetString(PyExc_RuntimeError, "create: the parent has been destroyed");
        return nullptr;
    }
    QWidget* widget = createOpenGLWidget(reinterpret_cast<QWidget*>(parentAddress));
    if (!widget) {
        PyErr_SetString(PyExc_RuntimeError, "create: the library made no widget (its log says why)");
        return nullptr;
    }
    return Py_BuildValue("(KK)", reinterpret_cast<unsigned long long>(widget), registry.add(widget));
}

// The registry is read on the GUI thread alone: a call from another thread is
// refused before it looks there.
QWidget* findWidget(unsigned long long serial, const char* function)
{
    return onGuiThread(function) ? registry.find(serial, function) : nullptr;
}

// Called by the package's create() alone, after the native one checked the thread.
PyObject* isLive(PyObject*, PyObject* args)
{
    unsigned long long serial = 0;
    if (!PyArg_ParseTuple(args, "K:is_live", &serial))
        return nullptr;
    return PyBool_FromLong(registry.isLive(serial));
}

PyObject* destroy(PyObject*, PyObject* args)
{
    unsigned long long serial = 0;
    if (!PyArg_ParseTuple(args, "K:destroy", &serial))
        return nullptr;
    QWidget* widget = findWidget(serial, "destroy");
    if (!widget)
        return nullptr;
    destroyOpenGLWidget(widget);
    Py_RETURN_NONE;
}

PyObject* refreshQImage(PyObject*, PyObject* args)
{
    unsigned long long serial = 0;
    unsigned long long imageAddress = 0;
    if (!PyArg_ParseTuple(args, "KK:refresh_rgba", &serial, &imageAddress))
        return nullptr;
    QWidget* widget = findWidget(serial, "refresh_rgba");
    if (!widget)
        return nullptr;
    QImage& image = *reinterpret_cast<QImage*>(imageAddress);
    if (image.isNull()) {
        PyErr_SetString(PyExc_ValueError, "refresh_rgba: the QImage is null");
        return nullptr;
    }
    if (!runWithoutGil([&] { refreshRGBAImage(widget, image); }))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* refreshArray(PyObject*, PyObject* args)
{
    unsigned long long serial = 0;
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "KO:refresh_rgba", &serial, &object))
        return nullptr;
    QWidget* widget = findWidget(serial, "refresh_rgba");
    BufferView buffer;
    RgbaArray array;
    if (!widget || !buffer.acquire(object, "image") || !describeRgbaArray(buffer, array))
        return nullptr;
    const bool shown = runWithoutGil([&] {
        QImage image = rgbaImage(array);
        if (image.isNull())  // what a failed allocation leaves
            throw std::bad_alloc();
        refreshRGBAImage(widget, image);
    });
    if (!shown)
        return nullptr;
    Py_RETURN_NONE;
}

// The chroma layout the planes are read in: rounded up for odd sizes (as
// FFmpeg sizes them) when both planes hold that much, else rounded down.
PlaneSize chromaSize(const PlaneSource& u, const PlaneSource& v, int width, int height)
{
    const PlaneSize roundedUp{(width + 1) / 2, (height + 1) / 2};
    if (planeHolds(u, roundedUp) && planeHolds(v, roundedUp))
        return roundedUp;
    return PlaneSize{width / 2, height / 2};
}

PyObject* refreshYuv420(PyObject*, PyObject* args)
{
    unsigned long long serial = 0;
    PyObject* objects[3] = {};
    int width = 0;
    int height = 0;
    if (!PyArg_ParseTuple(args, "KOOOii:refresh_yuv420", &serial, &objects[0], &objects[1], &objects[2], &width,
                          &height))
        return nullptr;
    QWidget* widget = findWidget(serial, "refresh_yuv420");
    if (!widget)
        return nullptr;
    if (width < 2 || height < 2 || Py_ssize_t(width) * height > INT_MAX) {
        PyErr_Format(PyExc_ValueError, "refresh_yuv420: a frame of %dx%d cannot be shown (2x2 at least)", width,
                     height);
        return nullptr;
    }
    static const char* const names[3] = {"y", "u", "v"};
    BufferView buffers[3];
    PlaneSource planes[3];
    for (int i = 0; i < 3; ++i)
        if (!buffers[i].acquire(objects[i], names[i]) || !describePlane(buffers[i], names[i], planes[i]))
            return nullptr;
    const PlaneSize chroma = chromaSize(planes[1], planes[2], width, height);
    const PlaneSize sizes[3] = {{width, height}, chroma, chroma};
    for (int i = 0; i < 3; ++i)
        if (!planeHolds(planes[i], sizes[i])) {
            raisePlaneTooShort(planes[i], sizes[i], width, height);
            return nullptr;
        }
    const bool shown = runWithoutGil([&] {
        Image_YUV420P frame;
        frame.width = width;
        frame.height = height;
        frame.yData = planeBytes(planes[0], sizes[0], packingBuffers[0]);
        frame.uData = planeBytes(planes[1], sizes[1], packingBuffers[1]);
        frame.vData = planeBytes(planes[2], sizes[2], packingBuffers[2]);
        refreshYUV420Image(widget, &frame);
    });
    if (!shown)
        return nullptr;
    Py_RETURN_NONE;
}

// The widget needs a 3.3 core context, asked for before QApplication exists:
// a program that imports this package first gets it without asking.
void requestCoreProfile()
{
    if (QCoreApplication::instance())
        return;
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    if (format.version() >= qMakePair(3, 3) && format.profile() == QSurfaceFormat::CoreProfile)
        return;
    if (format.version() < qMakePair(3, 3))
        format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
}

PyMethodDef methods[] = {
    {"create", create, METH_VARARGS, "create(parent_address, parent_serial) -> (address, serial) of a new widget"},
    {"is_live", isLive, METH_VARARGS, "is_live(serial) -> whether Qt has not deleted that widget"},
    {"destroy", destroy, METH_VARARGS, "destroy(serial)"},
    {"refresh_qimage", refreshQImage, METH_VARARGS, "refresh_qimage(serial, qimage_address)"},
    {"refresh_array", refreshArray, METH_VARARGS, "refresh_array(serial, array)"},
    {"refresh_yuv420", refreshYuv420, METH_VARARGS, "refresh_yuv420(serial, y, u, v, width, height)"},
    {nullptr, nullptr, 0, nullptr},
};

#define OGW_STRINGIFY2(x) #x
#define OGW_STRINGIFY(x) OGW_STRINGIFY2(x)

PyModuleDef moduleDefinition = {
    PyModuleDef_HEAD_INIT, OGW_STRINGIFY(OPENGLWIDGET_PYTHON_MODULE), nullptr, -1, methods,
    nullptr, nullptr, nullptr, nullptr,
};

} // namespace

#define OGW_INIT_NAME2(name) PyInit_##name
#define OGW_INIT_NAME(name) OGW_INIT_NAME2(name)

PyMODINIT_FUNC OGW_INIT_NAME(OPENGLWIDGET_PYTHON_MODULE)()
{
    requestCoreProfile();
    PyObject* module = PyModule_Create(&moduleDefinition);
    if (module)
        PyModule_AddIntConstant(module, "QT_MAJOR_VERSION", QT_VERSION_MAJOR);
    return module;
}
