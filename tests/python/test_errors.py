"""Bad calls raise before the library sees them, and leave the picture as it was."""
import threading

import numpy as np
import pytest

import support
from support import QtGui, QtWidgets, openglwidget

Y, U, V = support.yuv_planes(support.WIDTH, support.HEIGHT)


def yuv(y=Y, u=U, v=V, width=support.WIDTH, height=support.HEIGHT):
    return lambda widget: openglwidget.refresh_yuv420(widget, y, u, v, width, height)


def rgba(image):
    return lambda widget: openglwidget.refresh_rgba(widget, image)


BAD_INPUTS = {
    "y 1-D, a byte short": (yuv(y=Y.ravel()[:-1]), ValueError, r"plane y holds 3071 bytes; a 64x48 frame needs 3072"),
    "u 2-D, a row short": (yuv(u=U[:-1]), ValueError, r"plane u holds 23 rows of 32 bytes; a 64x48 frame needs 24 rows of 32"),
    "v 2-D, a column short": (yuv(v=V[:, :-1]), ValueError, r"plane v holds 24 rows of 31 bytes; .* needs 24 rows of 32"),
    "frame under 2x2": (yuv(width=1, height=1), ValueError, r"1x1"),
    "plane not a buffer": (yuv(y=None), TypeError, r"y must be a buffer"),
    "plane of float64": (yuv(u=U.astype(np.float64)), TypeError, r"u must hold bytes"),
    "plane 3-D": (yuv(v=V.reshape(V.shape + (1,))), TypeError, r"plane v must be 1-D"),
    "1-D plane with gaps": (yuv(y=np.repeat(Y.ravel(), 2)[::2]), TypeError, r"plane y must be 1-D and packed"),
    "width not an int": (yuv(width="64"), TypeError, r""),
    "image of float64": (rgba(np.zeros((48, 64, 4))), TypeError, r"image must hold bytes"),
    "image of two channels": (rgba(np.zeros((48, 64, 2), np.uint8)), TypeError, r"shape \(height, width, 4\)"),
    "image empty": (rgba(np.zeros((0, 64, 4), np.uint8)), ValueError, r"empty"),
    "image a str": (rgba("not an image"), TypeError, r"image must be a buffer"),
    "null QImage": (rgba(QtGui.QImage()), ValueError, r"null"),
}

CALLS = {
    "refresh_yuv420": yuv(),
    "refresh_rgba": rgba(np.zeros((48, 64, 4), np.uint8)),
    "destroy": openglwidget.destroy,
}


@pytest.fixture
def showing(widget):
    """The widget showing a frame, and that picture."""
    openglwidget.refresh_yuv420(widget, Y, U, V, support.WIDTH, support.HEIGHT)
    return widget, support.grab(widget)


def assert_still_shows(widget, picture):
    support.process_events_until(lambda: False, seconds=0.05)
    assert support.grab(widget) == picture


@pytest.mark.parametrize("case", BAD_INPUTS)
def test_bad_input_raises_and_keeps_the_picture(showing, case):
    widget, picture = showing
    call, error, message = BAD_INPUTS[case]
    with pytest.raises(error, match=message):
        call(widget)
    assert_still_shows(widget, picture)


@pytest.mark.parametrize("function", CALLS)
@pytest.mark.parametrize("target", ["plain QWidget", "not a widget"])
def test_object_not_made_here_is_a_type_error(app, function, target):
    obj = QtWidgets.QWidget() if target == "plain QWidget" else object()
    with pytest.raises(TypeError):
        CALLS[function](obj)


def destroy_through_parent(app):
    parent = QtWidgets.QWidget()
    child = openglwidget.create(parent)
    parent.deleteLater()
    QtWidgets.QApplication.sendPostedEvents(None, support.QtCore.QEvent.Type.DeferredDelete)
    return child


def destroy_directly(app):
    widget = openglwidget.create()
    openglwidget.destroy(widget)
    return widget


@pytest.mark.parametrize("function", CALLS)
@pytest.mark.parametrize("destroyer", [destroy_directly, destroy_through_parent], ids=["destroy()", "parent deleted"])
def test_destroyed_widget_is_a_runtime_error(app, function, destroyer):
    gone = destroyer(app)
    with pytest.raises(RuntimeError, match="destroyed"):
        CALLS[function](gone)


def call_on_another_thread(call):
    errors = []

    def run():
        try:
            call()
        except Exception as error:  # noqa: BLE001  (handed to the test thread)
            errors.append(error)

    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    return errors


@pytest.mark.parametrize("function", CALLS)
def test_call_from_another_thread_is_refused(showing, function):
    widget, picture = showing
    errors = call_on_another_thread(lambda: CALLS[function](widget))
    assert len(errors) == 1 and isinstance(errors[0], RuntimeError), errors
    assert "another thread" in str(errors[0])
    assert_still_shows(widget, picture)  # and, after destroy, it is still alive


def test_create_from_another_thread_is_refused(app):
    errors = call_on_another_thread(openglwidget.create)
    assert len(errors) == 1 and isinstance(errors[0], RuntimeError), errors


def test_create_with_a_parent_that_is_no_widget(app):
    with pytest.raises(TypeError, match="parent"):
        openglwidget.create(object())
