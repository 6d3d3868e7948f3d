"""The binding under test (OPENGLWIDGET_TEST_BINDING) and what the tests
share: reading the widget back, the frames they push, and clips of one colour
made by ffmpeg."""
import importlib
import os
import shutil
import subprocess
import time

import numpy as np

BINDING = os.environ.get("OPENGLWIDGET_TEST_BINDING", "PyQt5")
QtCore = importlib.import_module(BINDING + ".QtCore")
QtGui = importlib.import_module(BINDING + ".QtGui")
QtWidgets = importlib.import_module(BINDING + ".QtWidgets")
import openglwidget  # noqa: E402  (after the binding it follows)

# How long a program the tests run (ffmpeg, a player, mypy) may take: seconds
# on a quiet machine; the bound is there to end a hang, so it holds on one
# loaded many times over (the player's HD run took over 120 s at a load of
# 13 times the cores).
PROGRAM_DEADLINE = 900
# Frames are pushed at the widget's own size: each sample lands on one pixel.
WIDTH, HEIGHT = 64, 48
# The centres of the four quadrants: top left, top right, bottom left, bottom right.
QUADRANT_CENTRES = ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75))


def _opengl_widget_class():
    if BINDING == "PyQt6":
        return importlib.import_module("PyQt6.QtOpenGLWidgets").QOpenGLWidget
    return QtWidgets.QOpenGLWidget


def grab(widget):
    """What the widget shows, read back from its framebuffer: the widget seen
    as the QOpenGLWidget it is, through the package's own wrapping."""
    wrapping = openglwidget._wrapper
    return wrapping.wrap(wrapping.address(widget), _opengl_widget_class()).grabFramebuffer()


def colours_at_quadrants(image):
    colours = []
    for fx, fy in QUADRANT_CENTRES:
        colour = image.pixelColor(int(image.width() * fx), int(image.height() * fy))
        colours.append((colour.red(), colour.green(), colour.blue()))
    return colours


def process_events_until(condition, seconds=5):
    deadline = time.monotonic() + seconds
    while not condition() and time.monotonic() < deadline:
        QtWidgets.QApplication.processEvents()
        time.sleep(0.005)
    return condition()


def quadrants(values, rows, cols, split_rows, split_cols):
    """A (rows, cols[, channels]) uint8 array whose quadrants, split at
    (split_rows, split_cols), hold `values` in QUADRANT_CENTRES order."""
    out = np.empty((rows, cols) + np.shape(values[0]), np.uint8)
    out[:split_rows, :split_cols] = values[0]
    out[:split_rows, split_cols:] = values[1]
    out[split_rows:, :split_cols] = values[2]
    out[split_rows:, split_cols:] = values[3]
    return out


# (Y, U, V) of each quadrant: a red, a green, a blue and a yellow.
YUV_QUADRANTS = ((81, 90, 240), (145, 54, 34), (41, 240, 110), (210, 16, 146))


def yuv_planes(width, height):
    """Packed 2-D Y, U, V planes with YUV_QUADRANTS; chroma sized as FFmpeg
    does, rounded up for odd sizes. Quadrant edges fall on whole chroma samples."""
    chroma_cols, chroma_rows = (width + 1) // 2, (height + 1) // 2
    split_cols, split_rows = chroma_cols // 2, chroma_rows // 2
    y = quadrants([q[0] for q in YUV_QUADRANTS], height, width, 2 * split_rows, 2 * split_cols)
    u = quadrants([q[1] for q in YUV_QUADRANTS], chroma_rows, chroma_cols, split_rows, split_cols)
    v = quadrants([q[2] for q in YUV_QUADRANTS], chroma_rows, chroma_cols, split_rows, split_cols)
    return y, u, v


def full_range_bt601_to_rgb(y, u, v):
    rgb = (y + 1.402 * (v - 128), y - 0.344136 * (u - 128) - 0.714136 * (v - 128), y + 1.772 * (u - 128))
    return tuple(int(round(min(255, max(0, c)))) for c in rgb)


def assert_colours_near(actual, expected, tolerance):
    for got, want in zip(actual, expected):
        assert max(abs(a - b) for a, b in zip(got, want)) <= tolerance, f"got {actual}, expected {expected}"


def make_clip(path, colour, options=(), size="320x240", rate=30, seconds=2):
    """An H.264 clip of one colour at `path`; `options` are ffmpeg output options."""
    ffmpeg = shutil.which("ffmpeg")
    assert ffmpeg, "the tests need the ffmpeg tool (Debian package ffmpeg)"
    source = "color=c=0x{:02X}{:02X}{:02X}:s={}:r={}:d={}".format(*colour, size, rate, seconds)
    subprocess.run([ffmpeg, "-hide_banner", "-v", "error", "-f", "lavfi", "-i", source, *options,
                    "-c:v", "libx264", str(path)], check=True, timeout=PROGRAM_DEADLINE)
    return path
