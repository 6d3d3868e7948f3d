#!/usr/bin/env python3
"""Time spent in openglwidget.refresh_yuv420 for the 1920x1080 frame that
refresh_yuv420_cpp pushes from C++, here from numpy planes: packed 1-D, and
2-D views into rows padded as PyAV pads them (packed once in C++).

    refresh_yuv420.py BINDING [CALLS]      prints "packed_median_us=T padded_median_us=T"
"""
import importlib
import statistics
import sys
import time

import numpy as np

binding = sys.argv[1]
calls = int(sys.argv[2]) if len(sys.argv) > 2 else 300
QtGui = importlib.import_module(binding + ".QtGui")
QtWidgets = importlib.import_module(binding + ".QtWidgets")
import openglwidget  # noqa: E402  (after the binding it follows)

WIDTH, HEIGHT = 1920, 1080


def padded(plane, row_bytes):
    rows = np.zeros((plane.shape[0], row_bytes), np.uint8)
    rows[:, : plane.shape[1]] = plane
    return rows[:, : plane.shape[1]]


def median_call_us(app, widget, planes):
    times = []
    for call in range(calls + 10):
        start = time.perf_counter_ns()
        openglwidget.refresh_yuv420(widget, *planes, WIDTH, HEIGHT)
        elapsed = time.perf_counter_ns() - start
        if call >= 10:  # the first ones allocate the textures
            times.append(elapsed)
        app.processEvents()
    return statistics.median(times) / 1000


def main():
    surface = QtGui.QSurfaceFormat()
    surface.setVersion(3, 3)
    surface.setProfile(QtGui.QSurfaceFormat.OpenGLContextProfile.CoreProfile)
    QtGui.QSurfaceFormat.setDefaultFormat(surface)
    app = QtWidgets.QApplication(sys.argv[:1])
    widget = openglwidget.create()
    widget.resize(WIDTH, HEIGHT)
    widget.show()
    while widget.windowHandle() is None or not widget.windowHandle().isExposed():
        app.processEvents()
    app.processEvents()

    x, y = np.arange(WIDTH), np.arange(HEIGHT)[:, None]
    cx, cy = np.arange(WIDTH // 2), np.arange(HEIGHT // 2)[:, None]
    planes = [((x + y) & 255).astype(np.uint8), np.broadcast_to(cx & 255, (HEIGHT // 2, WIDTH // 2)).astype(np.uint8),
              np.broadcast_to(cy & 255, (HEIGHT // 2, WIDTH // 2)).astype(np.uint8)]
    packed = [plane.ravel() for plane in planes]
    padded_rows = [padded(plane, plane.shape[1] + 64) for plane in planes]
    print("packed_median_us=%.1f padded_median_us=%.1f"
          % (median_call_us(app, widget, packed), median_call_us(app, widget, padded_rows)))
    openglwidget.destroy(widget)


if __name__ == "__main__":
    main()
