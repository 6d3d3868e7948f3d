#!/usr/bin/env python3
"""refresh_yuv420 of the Python package against refreshYUV420Image called
from C++, in one process, on one widget, for one 1920x1080 frame: the C++
call (python_refresh_cpp, loaded through ctypes, its planes in QByteArrays of
their own as a C++ host fills them), and the package's call from packed 1-D
numpy planes, from bytes, and from 2-D views into rows padded as PyAV pads
them (which the package packs once). The four are interleaved call by call,
their order turning from one call to the next, each call followed by the
repaint it asks for; only the calls are timed. Prints, per round, the median
microseconds of each and its ratio to the C++ call of the same round.

    refresh_yuv420.py BINDING CPP_LIBRARY [ROUNDS] [CALLS]
"""
import ctypes
import importlib
import os
import statistics
import sys
import time

import numpy as np

binding, cpp_library = sys.argv[1], sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
calls = int(sys.argv[4]) if len(sys.argv) > 4 else 300
QtWidgets = importlib.import_module(binding + ".QtWidgets")
import openglwidget  # noqa: E402  (after the binding it follows)

WIDTH, HEIGHT = 1920, 1080
WARM_UP = 10  # the first calls allocate the textures
NAMES = ("c++", "packed", "bytes", "strided")


def padded(plane, row_bytes):
    rows = np.zeros((plane.shape[0], row_bytes), np.uint8)
    rows[:, : plane.shape[1]] = plane
    return rows[:, : plane.shape[1]]


def load_cpp(widget):
    cpp = ctypes.CDLL(cpp_library)
    cpp.cppRefreshFrameCreate.restype = ctypes.c_void_p
    cpp.cppRefreshFrameCreate.argtypes = [ctypes.c_int, ctypes.c_int]
    cpp.cppRefreshFrameDestroy.argtypes = [ctypes.c_void_p]
    cpp.cppRefreshNanoseconds.restype = ctypes.c_longlong
    cpp.cppRefreshNanoseconds.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    # The package's own way to the widget's address, checks included.
    address = openglwidget._widget_address(widget, "refresh_yuv420.py")
    return cpp, address


def python_call(widget, planes):
    def call():
        start = time.perf_counter_ns()
        openglwidget.refresh_yuv420(widget, *planes, WIDTH, HEIGHT)
        return time.perf_counter_ns() - start

    return call


def one_round(app, calls_by_name):
    """Median microseconds of each call over `calls` interleaved cycles."""
    times = {name: [] for name in NAMES}
    for cycle in range(WARM_UP + calls):
        for turn in range(len(NAMES)):
            name = NAMES[(cycle + turn) % len(NAMES)]
            elapsed = calls_by_name[name]()
            app.processEvents()
            if cycle >= WARM_UP:
                times[name].append(elapsed)
    return {name: statistics.median(values) / 1000 for name, values in times.items()}


def main():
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
    cpp, address = load_cpp(widget)
    frame = cpp.cppRefreshFrameCreate(WIDTH, HEIGHT)
    calls_by_name = {
        "c++": lambda: cpp.cppRefreshNanoseconds(address, frame),
        "packed": python_call(widget, packed),
        "bytes": python_call(widget, [plane.tobytes() for plane in packed]),
        "strided": python_call(widget, [padded(plane, plane.shape[1] + 64) for plane in planes]),
    }

    print("refresh of a %dx%d frame, %s, median us of %d interleaved calls each per round"
          % (WIDTH, HEIGHT, binding, calls))
    print("%-6s %9s %9s %9s %9s %11s %10s %12s %6s"
          % ("round", "c++", "packed", "bytes", "strided", "packed/c++", "bytes/c++", "strided/c++", "load"))
    ratios = {name: [] for name in NAMES[1:]}
    for round_number in range(1, rounds + 1):
        medians = one_round(app, calls_by_name)
        for name in ratios:
            ratios[name].append(medians[name] / medians["c++"])
        print("%-6d %9.1f %9.1f %9.1f %9.1f %11.3f %10.3f %12.3f %6.2f"
              % (round_number, medians["c++"], medians["packed"], medians["bytes"], medians["strided"],
                 ratios["packed"][-1], ratios["bytes"][-1], ratios["strided"][-1], os.getloadavg()[0]), flush=True)
    print("over the rounds, to the C++ call: "
          + ", ".join("%s %.2fx (%.2f to %.2f)" % (name, statistics.median(values), min(values), max(values))
                      for name, values in ratios.items()))
    cpp.cppRefreshFrameDestroy(frame)
    openglwidget.destroy(widget)


if __name__ == "__main__":
    main()
