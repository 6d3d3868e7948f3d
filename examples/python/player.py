#!/usr/bin/env python3
"""Plays a video file or URL through openglwidget.

PyAV decodes and converts on a worker thread; the GUI thread paces the
pictures by their timestamps with a QTimer and drops those late by more than
a frame. Pictures go to the widget as full-range BT.601 YUV 4:2:0 planes.

    player.py movie.mp4 [--frames N] [--screenshot FILE] [--stats] [--binding PyQt5|PySide2|PyQt6]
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
    parser.add_argument("--matrix", choices=("bt601", "bt709"),
                        help="colour matrix of the source (default: bt709 from 720 lines up)")
    return parser.parse_args()


def import_binding(name):
    name = name or next((b for b in BINDINGS if importlib.util.find_spec(b)), None)
    if name is None:
        sys.exit("no Qt binding installed (%s)" % ", ".join(BINDINGS))
    return (importlib.import_module(name + ".QtCore"), importlib.import_module(name + ".QtGui"),
            importlib.import_module(name + ".QtWidgets"))


def plane_views(frame):
    """The frame's planes as 2-D views of their visible bytes; no copy."""
    return [np.frombuffer(p, np.uint8, count=p.line_size * p.height).reshape(p.height, p.line_size)[:, :p.width]
            for p in frame.planes]


def convert(frame, matrix):
    """(kind, payload): 'yuv' with three full-range BT.601 planes, or 'rgba' with an array."""
    if frame.format.name in ("yuv420p", "yuvj420p") and matrix == "bt601":
        y, u, v = plane_views(frame)
        if frame.format.name == "yuvj420p":
            return "yuv", (y, u, v)
        return "yuv", (LUMA_TO_FULL.take(y), CHROMA_TO_FULL.take(u), CHROMA_TO_FULL.take(v))
    # Other matrices and formats: libswscale does the whole conversion to RGBA.
    rgba = frame.reformat(format="rgba", src_colorspace="ITU709" if matrix == "bt709" else "ITU601")
    return "rgba", plane_views(rgba)[0].reshape(rgba.height, rgba.width, 4)


def decode(container, stream, matrix, pictures, stop):
    """Worker thread: decoded, converted pictures into `pictures`, then END."""
    rate = float(stream.average_rate or 30)
    for index, frame in enumerate(container.decode(stream)):
        if stop.is_set():
            break
        when = frame.time if frame.time is not None else index / rate
        pictures.put((when, convert(frame, matrix or ("bt709" if frame.height >= 720 else "bt601"))))
    pictures.put(END)


class Player:
    def __init__(self, QtCore, widgets, video, pictures, interval, args, app):
        self.widgets, self.video, self.pictures, self.interval = widgets, video, pictures, interval
        self.args, self.app = args, app
        self.pending = None
        self.origin = None
        self.shown = self.dropped = 0
        self.timer = QtCore.QTimer()
        self.timer.setSingleShot(True)
        self.timer.setTimerType(QtCore.Qt.TimerType.PreciseTimer)
        self.timer.timeout.connect(self.tick)

    def tick(self):
        while True:
            if self.pending is None:
                try:
                    self.pending = self.pictures.get_nowait()
                except queue.Empty:
                    return self.timer.start(2)
            if self.pending is END:
                return self.finish()
            when, (kind, payload) = self.pending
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
            self.show(kind, payload)
            if self.args.frames and self.shown >= self.args.frames:
                return self.finish()

    def show(self, kind, payload):
        if kind == "yuv":
            y = payload[0]
            self.widgets.refresh_yuv420(self.video, *payload, y.shape[1], y.shape[0])
        else:
            self.widgets.refresh_rgba(self.video, payload)
        self.shown += 1

    def finish(self):
        if self.args.screenshot:
            self.video.grab().save(self.args.screenshot)
        if self.args.stats:
            print("frames=%d dropped=%d" % (self.shown, self.dropped), flush=True)
        self.app.quit()


def main():
    args = parse_args()
    QtCore, QtGui, QtWidgets = import_binding(args.binding)
    openglwidget = importlib.import_module("openglwidget")  # after the binding, whose Qt it follows

    surface = QtGui.QSurfaceFormat()
    surface.setVersion(3, 3)
    surface.setProfile(QtGui.QSurfaceFormat.OpenGLContextProfile.CoreProfile)
    QtGui.QSurfaceFormat.setDefaultFormat(surface)
    app = QtWidgets.QApplication(sys.argv[:1])

    container = av.open(args.input)
    stream = container.streams.video[0]
    stream.thread_type = "AUTO"
    pictures, stop = queue.Queue(maxsize=4), threading.Event()
    worker = threading.Thread(target=decode, args=(container, stream, args.matrix, pictures, stop), daemon=True)

    video = openglwidget.create()
    video.setWindowTitle(args.input)
    video.resize(960, 540)
    video.show()
    player = Player(QtCore, openglwidget, video, pictures, 1 / float(stream.average_rate or 30), args, app)
    worker.start()
    player.timer.start(0)
    status = app.exec() if hasattr(app, "exec") else app.exec_()
    stop.set()
    openglwidget.destroy(video)
    return status


if __name__ == "__main__":
    sys.exit(main())
