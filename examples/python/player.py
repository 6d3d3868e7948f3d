#!/usr/bin/env python3
"""Plays a video file or URL through openglwidget.

PyAV decodes and converts on a worker thread; the GUI thread paces pictures
by their timestamps with a QTimer. 4:2:0 BT.601 goes as full-range YUV planes,
the rest through libswscale to RGBA. PyAV 10 does not tell the colour matrix:
it is guessed from the height (as FFmpeg guesses untagged video) or --matrix.
"""
import argparse
import importlib
import importlib.util
import queue
import sys
import threading
import time

import av
import numpy as np

BINDINGS = ("PyQt5", "PySide2", "PyQt6")
END = object()

# Limited range (16-235, chroma 16-240) stretched to full range: one table
# lookup per sample, cheaper than libswscale's range pass.
LUMA_TO_FULL = np.clip(np.round((np.arange(256) - 16) * 255 / 219), 0, 255).astype(np.uint8)
CHROMA_TO_FULL = np.clip(np.round((np.arange(256) - 128) * 255 / 224 + 128), 0, 255).astype(np.uint8)


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("input", help="file or URL")
    parser.add_argument("--frames", type=int, help="stop after N frames")
    parser.add_argument("--screenshot", help="write the video area to this PNG when playback stops")
    parser.add_argument("--stats", action="store_true", help="print frames shown and dropped on exit")
    parser.add_argument("--binding", choices=BINDINGS, help="Qt binding (default: the first one installed)")
    parser.add_argument("--matrix", choices=("bt601", "bt709"), help="source matrix (default: bt709 from 720 lines)")
    return parser.parse_args()


def import_binding(name):
    name = name or next((b for b in BINDINGS if importlib.util.find_spec(b)), None)
    if name is None:
        sys.exit(f"no Qt binding installed ({', '.join(BINDINGS)})")
    return [importlib.import_module(name + module) for module in (".QtCore", ".QtGui", ".QtWidgets")]


def rows(plane, row_bytes):
    """A plane as a 2-D view of the visible bytes of its padded rows; no copy."""
    whole = np.frombuffer(plane, np.uint8, count=plane.line_size * plane.height)
    return whole.reshape(plane.height, plane.line_size)[:, :row_bytes]


def convert(frame, matrix):
    """(kind, payload): 'yuv' with three full-range BT.601 planes, or 'rgba' with an array."""
    if frame.format.name in ("yuv420p", "yuvj420p") and matrix == "bt601":
        y, u, v = (rows(plane, plane.width) for plane in frame.planes)
        if frame.format.name == "yuvj420p":
            return "yuv", (y, u, v)
        return "yuv", (LUMA_TO_FULL.take(y), CHROMA_TO_FULL.take(u), CHROMA_TO_FULL.take(v))
    # Other matrices and formats: libswscale does the whole conversion to RGBA.
    rgba = frame.reformat(format="rgba", src_colorspace="ITU709" if matrix == "bt709" else "ITU601")
    return "rgba", rows(rgba.planes[0], 4 * rgba.width).reshape(rgba.height, rgba.width, 4)


def matrix_of(frame, chosen):
    """The colour matrix to read `frame` with: the one chosen, else guessed from its height."""
    return chosen or ("bt709" if frame.height >= 720 else "bt601")


def push(openglwidget, video, converted):
    """Shows a picture made by convert()."""
    kind, payload = converted
    if kind == "yuv":
        openglwidget.refresh_yuv420(video, *payload, payload[0].shape[1], payload[0].shape[0])
    else:
        openglwidget.refresh_rgba(video, payload)


def decode(container, stream, rate, matrix, pictures, stop, failure):
    """Worker thread: converted pictures into `pictures`, then END (an error first into `failure`)."""
    try:
        for index, frame in enumerate(container.decode(stream)):
            if stop.is_set():
                break
            when = frame.time if frame.time is not None else index / rate
            pictures.put((when, convert(frame, matrix_of(frame, matrix))))
    except Exception as error:  # noqa: BLE001  (reported by the GUI thread)
        failure.append(error)
    pictures.put(END)


class Player:
    """GUI thread: shows each picture when it is due, drops those late by more than a frame."""

    def __init__(self, QtCore, widgets, video, pictures, interval, args):
        self.widgets, self.video, self.pictures, self.interval, self.args = widgets, video, pictures, interval, args
        self.pending = self.origin = None
        self.shown = self.dropped = 0
        self.timer = QtCore.QTimer()
        self.timer.setSingleShot(True)
        self.timer.setTimerType(QtCore.Qt.TimerType.PreciseTimer)
        self.timer.timeout.connect(self.tick)

    def tick(self):
        while True:
            if self.pending is None:
                if self.pictures.empty():  # this thread alone takes from it
                    return self.timer.start(2)
                self.pending = self.pictures.get_nowait()
            if self.pending is END:
                return self.finish()
            when, converted = self.pending
            now = time.monotonic()
            if self.origin is None:
                self.origin = now - when
            late = now - (self.origin + when)
            if late < 0:
                return self.timer.start(max(1, int(-late * 1000)))
            self.pending = None
            if late > self.interval and not self.pictures.empty():
                self.dropped += 1
                continue
            push(self.widgets, self.video, converted)
            self.shown += 1
            if self.args.frames and self.shown >= self.args.frames:
                return self.finish()

    def finish(self):
        if self.args.screenshot:
            self.video.grab().save(self.args.screenshot)
        if self.args.stats:
            print(f"frames={self.shown} dropped={self.dropped}", flush=True)
        self.video.close()


def main():
    args = parse_args()
    QtCore, QtGui, QtWidgets = import_binding(args.binding)
    openglwidget = importlib.import_module("openglwidget")  # after the binding, whose Qt it follows
    surface = QtGui.QSurfaceFormat()  # the widget needs OpenGL 3.3 core
    surface.setVersion(3, 3)
    surface.setProfile(QtGui.QSurfaceFormat.OpenGLContextProfile.CoreProfile)
    QtGui.QSurfaceFormat.setDefaultFormat(surface)
    app = QtWidgets.QApplication(sys.argv[:1])
    try:
        container = av.open(args.input)
    except av.AVError as error:
        sys.exit(f"{args.input}: {error}")
    stream = container.streams.video[0]
    stream.thread_type = "AUTO"
    rate = float(stream.average_rate or 30)
    pictures, stop, failure = queue.Queue(maxsize=4), threading.Event(), []
    worker = threading.Thread(target=decode, args=(container, stream, rate, args.matrix, pictures, stop, failure))
    video = openglwidget.create()
    video.resize(960, 540)
    video.show()
    player = Player(QtCore, openglwidget, video, pictures, 1 / rate, args)
    worker.start()
    player.timer.start(0)
    status = app.exec() if hasattr(app, "exec") else app.exec_()
    stop.set()
    while worker.is_alive():  # it may wait to hand over a picture
        while not pictures.empty():
            pictures.get_nowait()
        worker.join(0.1)
    openglwidget.destroy(video)
    if failure:
        sys.exit(f"{args.input}: {failure[0]}")
    return status


if __name__ == "__main__":
    sys.exit(main())
