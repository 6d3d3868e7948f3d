"""A video display widget for PyQt5, PySide2 and PyQt6 programs.

Frames are uploaded to OpenGL textures during each call and drawn on the
widget's next repaint; YUV 4:2:0 is turned into RGB on the GPU. Import a Qt
binding first: this package uses the native module of the library built
for that binding's Qt (Qt 5 for PyQt5 and PySide2, Qt 6 for PyQt6 and
PySide6). Importing it before the QApplication exists also asks Qt for the
OpenGL 3.3 core context the widget needs.

All calls belong on the GUI thread. A widget that Qt deleted, by destroy(),
deleteLater(), its parent or its window closing, stays refused: every call
through a reference to it raises RuntimeError, also once another widget has
its address.
"""

from __future__ import annotations

import importlib
import sys
from typing import TYPE_CHECKING, Any, Optional, Union

if TYPE_CHECKING:
    import numpy
    import numpy.typing

    # The binding is picked at import time, so to a type checker its
    # QtWidgets.QWidget and QtGui.QImage are Any.
    QWidget = Any
    QImage = Any
    # A plane: any buffer of bytes, 1-D and packed or 2-D with a row stride.
    Plane = Union[bytes, bytearray, memoryview, numpy.typing.NDArray[numpy.uint8]]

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
    raise ImportError(f"openglwidget: import a Qt binding ({names}) before openglwidget")


def _load_native(binding, qt_major):
    try:
        return importlib.import_module(f"._native_qt{qt_major}", __name__)
    except ImportError as error:
        raise ImportError(
            f"openglwidget: {binding} needs the Qt {qt_major} build of OpenGLWidget "
            f"(openglwidget._native_qt{qt_major}), which is not installed or does not load: {error}"
        ) from error


_binding, _qt_major, _wrapper_module = _binding_in_use()
_native = _load_native(_binding, _qt_major)
_QtWidgets = importlib.import_module(_binding + ".QtWidgets")
_QtGui = importlib.import_module(_binding + ".QtGui")
_wrapper = _Sip(_binding) if _wrapper_module == "sip" else _Shiboken(_wrapper_module)


class _Widgets:
    """The wrappers create() handed out, each marked with its widget's serial.

    The serial, never given twice, is what a call names its widget by: a
    reference to a deleted widget names a serial the native registry no
    longer has, whichever widget has its address now. A binding that did not
    see a widget go still holds its wrapper and hands it out again for the
    next object at that address: before a new widget is wrapped, the
    wrappers of deleted ones are invalidated, which drops them from the
    binding, so that create() hands out a new object. Holding the wrappers
    also keeps the one a binding returns for a live widget (from children(),
    a layout) ours.
    """

    _SERIAL = "_openglwidget_serial"

    def __init__(self):
        self._wrappers = {}

    def wrap_new(self, address, serial):
        """Called once the native create() checked the thread."""
        for gone in [s for s in self._wrappers if not _native.is_live(s)]:
            _wrapper.invalidate(self._wrappers.pop(gone))
        widget = _wrapper.wrap(address, _QtWidgets.QWidget)
        setattr(widget, self._SERIAL, serial)
        self._wrappers[serial] = widget
        return widget

    def serial_or_zero(self, obj):
        return getattr(obj, self._SERIAL, 0)

    def serial(self, widget, function):
        """The serial of a widget made by create(); TypeError for other objects,
        RuntimeError for one the binding knows deleted (the registry tells the rest)."""
        serial = self.serial_or_zero(widget) if isinstance(widget, _QtWidgets.QWidget) else 0
        if not serial:
            raise TypeError(f"{function}: expected a widget made by openglwidget.create(), not {type(widget).__name__}")
        if _wrapper.is_deleted(widget):
            raise RuntimeError(f"{function}: the widget has been destroyed")
        return serial

    def forget(self, widget):
        _wrapper.invalidate(self._wrappers.pop(self.serial_or_zero(widget)))


_widgets = _Widgets()


def _parent_address(parent):
    if not isinstance(parent, _QtWidgets.QWidget):
        raise TypeError(f"create: parent must be a QWidget or None, not {type(parent).__name__}")
    if _wrapper.is_deleted(parent):
        raise RuntimeError("create: the parent has been destroyed")
    return _wrapper.address(parent)


def create(parent: Optional[QWidget] = None) -> QWidget:
    """A new display widget, a QtWidgets.QWidget of the binding in use.

    `parent` is None or a QWidget; the widget gets its OpenGL context when
    first shown with a non-empty size, and frames pushed before that are
    dropped. Each call returns a new object.

    Raises TypeError when `parent` is not a QWidget, RuntimeError when it has
    been deleted, when there is no QApplication, when called off the GUI
    thread, or when the library made no widget.
    """
    parent_address = 0 if parent is None else _parent_address(parent)
    address, serial = _native.create(parent_address, _widgets.serial_or_zero(parent))
    return _widgets.wrap_new(address, serial)


def destroy(widget: QWidget) -> None:
    """Deletes a widget made by create() at once; every later call through
    this reference raises RuntimeError.

    Raises TypeError when `widget` was not made by create(), RuntimeError when
    it has been deleted already or when called off the GUI thread.
    """
    _native.destroy(_widgets.serial(widget, "destroy"))
    _widgets.forget(widget)


def refresh_rgba(widget: QWidget, image: Union[QImage, numpy.ndarray]) -> None:
    """Shows `image` in a widget made by create().

    `image` is a QImage of the binding in use, of any format, or a numpy
    uint8 array of shape (height, width, 4) for RGBA or (height, width, 3)
    for RGB, with any strides (packed rows are read where they are, others
    packed once).

    Raises TypeError when `widget` was not made by create() or `image` is
    none of those; ValueError for a null QImage or an empty array;
    RuntimeError when the widget has been deleted or when called off the
    GUI thread; MemoryError when packing it fails. A call that raises leaves
    the picture as it was.
    """
    serial = _widgets.serial(widget, "refresh_rgba")
    if isinstance(image, _QtGui.QImage):
        _native.refresh_qimage(serial, _wrapper.address(image))
    else:
        _native.refresh_array(serial, image)


def refresh_yuv420(widget: QWidget, y: Plane, u: Plane, v: Plane, width: int, height: int) -> None:
    """Shows one planar YUV 4:2:0 frame of full-range BT.601 values in a
    widget made by create().

    Each plane is any buffer of bytes (bytes, bytearray, memoryview, numpy
    uint8), 1-D and packed, or 2-D (rows, bytes per row) with any row stride.
    Y holds width x height samples, U and V (width / 2) x (height / 2), or
    rounded up for odd sizes. Packed planes are read where they are; padded
    rows are packed once, without the GIL.

    Raises TypeError when `widget` was not made by create(), a plane is not
    a buffer of bytes or has another shape, or a size is not an int;
    ValueError when the frame is under 2x2 or a plane is too short for it
    (the message names the plane and both lengths); RuntimeError when the
    widget has been deleted or when called off the GUI thread. A call that
    raises leaves the picture as it was.
    """
    _native.refresh_yuv420(_widgets.serial(widget, "refresh_yuv420"), y, u, v, width, height)
