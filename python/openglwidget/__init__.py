"""A video display widget for PyQt5, PySide2 and PyQt6 programs.

Frames are uploaded to OpenGL textures during each call and drawn on the
widget's next repaint; YUV 4:2:0 is turned into RGB on the GPU. Import a Qt
binding first: this package uses the native module of the library built
for that binding's Qt (Qt 5 for PyQt5 and PySide2, Qt 6 for PyQt6 and
PySide6). Importing it before the QApplication exists also asks Qt for the
OpenGL 3.3 core context the widget needs.

All calls belong on the GUI thread.
"""

import importlib
import sys

__all__ = ["create", "destroy", "refresh_rgba", "refresh_yuv420"]

# Binding, its Qt major version, and whether it wraps with sip (PyQt) or
# shiboken (PySide). The order decides when a program imported several.
_BINDINGS = (
    ("PyQt5", 5, "sip"),
    ("PySide2", 5, "shiboken2"),
    ("PyQt6", 6, "sip"),
    ("PySide6", 6, "shiboken6"),
)


class _Sip:
    """Wrapping and unwrapping C++ objects with PyQt's sip."""

    def __init__(self, binding):
        self._sip = importlib.import_module(binding + ".sip")

    def wrap(self, address, cls):
        return self._sip.wrapinstance(address, cls)

    def is_deleted(self, obj):
        return self._sip.isdeleted(obj)

    def address(self, obj):
        return self._sip.unwrapinstance(obj)

    def invalidate(self, obj):
        self._sip.setdeleted(obj)


class _Shiboken:
    """Wrapping and unwrapping C++ objects with PySide's shiboken."""

    def __init__(self, module):
        self._shiboken = importlib.import_module(module)

    def wrap(self, address, cls):
        return self._shiboken.wrapInstance(address, cls)

    def is_deleted(self, obj):
        return not self._shiboken.isValid(obj)

    def address(self, obj):
        return self._shiboken.getCppPointer(obj)[0]

    def invalidate(self, obj):
        self._shiboken.invalidate(obj)


def _binding_in_use():
    for binding, qt_major, wrapper in _BINDINGS:
        if binding in sys.modules:
            return binding, qt_major, wrapper
    names = ", ".join(binding for binding, _, _ in _BINDINGS)
    raise ImportError("openglwidget: import a Qt binding (%s) before openglwidget" % names)


def _load_native(binding, qt_major):
    try:
        return importlib.import_module("._native_qt%d" % qt_major, __name__)
    except ImportError as error:
        raise ImportError(
            "openglwidget: %s needs the Qt %d build of OpenGLWidget (openglwidget._native_qt%d), "
            "which is not installed or does not load: %s" % (binding, qt_major, qt_major, error)
        ) from error


_binding, _qt_major, _wrapper_module = _binding_in_use()
_native = _load_native(_binding, _qt_major)
_QtWidgets = importlib.import_module(_binding + ".QtWidgets")
_QtGui = importlib.import_module(_binding + ".QtGui")
_wrapper = _Sip(_binding) if _wrapper_module == "sip" else _Shiboken(_wrapper_module)


def _widget_address(widget, function):
    if not isinstance(widget, _QtWidgets.QWidget):
        raise TypeError(
            "%s: expected a widget made by openglwidget.create(), not %s" % (function, type(widget).__name__)
        )
    if _wrapper.is_deleted(widget):
        raise RuntimeError("%s: the widget has been destroyed" % function)
    return _wrapper.address(widget)


def create(parent=None):
    """A new display widget, a QtWidgets.QWidget of the binding in use.

    It gets its OpenGL context when first shown with a non-empty size;
    frames pushed before that are dropped.
    """
    if parent is not None and not isinstance(parent, _QtWidgets.QWidget):
        raise TypeError("create: parent must be a QWidget or None, not %s" % type(parent).__name__)
    if parent is not None and _wrapper.is_deleted(parent):
        raise RuntimeError("create: the parent has been destroyed")
    parent_address = 0 if parent is None else _wrapper.address(parent)
    return _wrapper.wrap(_native.create(parent_address), _QtWidgets.QWidget)


def destroy(widget):
    """Deletes the widget at once; it must not be used afterwards."""
    _native.destroy(_widget_address(widget, "destroy"))
    _wrapper.invalidate(widget)


def refresh_rgba(widget, image):
    """Shows `image`: a QImage of any format, or a numpy uint8 array of shape
    (height, width, 4) for RGBA or (height, width, 3) for RGB, any strides."""
    address = _widget_address(widget, "refresh_rgba")
    if isinstance(image, _QtGui.QImage):
        _native.refresh_qimage(address, _wrapper.address(image))
    else:
        _native.refresh_array(address, image)


def refresh_yuv420(widget, y, u, v, width, height):
    """Shows one planar YUV 4:2:0 frame of full-range BT.601 values.

    Each plane is any buffer of bytes (bytes, bytearray, memoryview, numpy
    uint8), 1-D and packed, or 2-D (rows, bytes per row) with any row stride.
    Y holds width x height samples, U and V (width / 2) x (height / 2), or
    rounded up for odd sizes. Packed planes are read where they are; padded
    rows are packed once, without the GIL.
    """
    _native.refresh_yuv420(_widget_address(widget, "refresh_yuv420"), y, u, v, width, height)
