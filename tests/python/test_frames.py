"""Frames of every accepted kind and layout show the right colours in the
right places: each quadrant of the picture has a colour of its own, so rows
read with the wrong stride, or bytes from a row's padding, show up."""
import numpy as np
import pytest

import support
from support import QtGui, openglwidget

FILLER = 255  # in padding and skipped samples: shows up if it is read


def wider_rows(array):
    wider = np.full((array.shape[0], array.shape[1] + 13) + array.shape[2:], FILLER, np.uint8)
    wider[:, : array.shape[1]] = array
    return wider


def with_padded_rows(array):
    return wider_rows(array)[:, : array.shape[1]]


def with_every_other_row(array):
    spread = np.full((2 * array.shape[0],) + array.shape[1:], FILLER, np.uint8)
    spread[::2] = array
    return spread[::2]


def upside_down_view(array):
    return array[::-1].copy()[::-1]


PLANE_KINDS = {
    "bytes": lambda plane: plane.tobytes(),
    "bytearray": lambda plane: bytearray(plane.tobytes()),
    "memoryview": lambda plane: memoryview(plane.tobytes()),
    "numpy 1-D": np.ravel,
    "numpy 2-D packed": lambda plane: plane,
    "numpy 2-D padded rows": with_padded_rows,
    "numpy 2-D rows wider than the frame": wider_rows,
    "numpy 2-D every other row": with_every_other_row,
    "numpy 2-D upside-down view": upside_down_view,
}


@pytest.mark.parametrize("size", [(64, 48), (63, 47)], ids=["even", "odd, chroma rounded up"])
@pytest.mark.parametrize("kind", PLANE_KINDS)
def test_yuv420_planes_show_their_colours(widget, kind, size):
    width, height = size
    planes = [PLANE_KINDS[kind](plane) for plane in support.yuv_planes(width, height)]
    openglwidget.refresh_yuv420(widget, *planes, width, height)
    expected = [support.full_range_bt601_to_rgb(*yuv) for yuv in support.YUV_QUADRANTS]
    support.assert_colours_near(support.colours_at_quadrants(support.grab(widget)), expected, tolerance=3)


RGBA_QUADRANTS = ((230, 120, 20, 255), (20, 200, 90, 255), (40, 60, 220, 255), (250, 250, 250, 255))


def qimage(rgba):
    height, width, _ = rgba.shape
    image = QtGui.QImage(rgba.tobytes(), width, height, 4 * width, QtGui.QImage.Format.Format_RGBA8888)
    return image.copy()  # owns its pixels, not the bytes object's


def reversed_channels_view(rgba):
    return np.ascontiguousarray(rgba[..., ::-1])[..., ::-1]


def spread_pixels(rgba):
    spread = np.full((2 * rgba.shape[0], 2 * rgba.shape[1], 4), FILLER, np.uint8)
    spread[::2, ::2] = rgba
    return spread[::2, ::2]


IMAGE_KINDS = {
    "QImage RGBA8888": qimage,
    "QImage RGB32": lambda rgba: qimage(rgba).convertToFormat(QtGui.QImage.Format.Format_RGB32),
    "numpy HxWx4": lambda rgba: rgba,
    "numpy HxWx3": lambda rgba: np.ascontiguousarray(rgba[..., :3]),
    "numpy HxWx3 view of HxWx4": lambda rgba: rgba[..., :3],
    "numpy reversed-channels view": reversed_channels_view,
    "numpy padded rows": with_padded_rows,
    "numpy every other pixel": spread_pixels,
    "numpy upside-down view": upside_down_view,
    "numpy Fortran order": np.asfortranarray,
}


@pytest.mark.parametrize("kind", IMAGE_KINDS)
def test_rgba_images_show_their_colours(widget, kind):
    rgba = support.quadrants(RGBA_QUADRANTS, support.HEIGHT, support.WIDTH, support.HEIGHT // 2, support.WIDTH // 2)
    openglwidget.refresh_rgba(widget, IMAGE_KINDS[kind](rgba))
    expected = [quadrant[:3] for quadrant in RGBA_QUADRANTS]
    support.assert_colours_near(support.colours_at_quadrants(support.grab(widget)), expected, tolerance=1)


def test_widget_goes_into_layouts_as_a_qwidget(app):
    window = support.QtWidgets.QWidget()
    layout = support.QtWidgets.QVBoxLayout(window)
    video = openglwidget.create(window)
    layout.addWidget(video)
    assert isinstance(video, support.QtWidgets.QWidget)
    assert video.parent() is window
    openglwidget.destroy(video)
