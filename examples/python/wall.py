#!/usr/bin/env python3
"""Plays several videos or URLs at once, a wall of openglwidget tiles in one window.

Each input has its own decode thread (PyAV), which converts as player.py does
and hands each picture to the GUI thread by a queued signal. The GUI thread
shows a tile's pictures when their timestamps are due, each input on its own
clock, and drops one late by more than a frame when a newer one waits. The
decode threads never sleep: they wait only when their tile holds enough
pictures not yet shown.
"""
import argparse
import collections
import importlib
import math
import sys
import threading
import time

import av

from player import BINDINGS, convert, import_binding, matrix_of, push

# Pictures a tile holds ahead of the one on screen, before its decoder waits.
AHEAD = 4


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("inputs", nargs="+", metavar="input", help="file or URL")
    parser.add_argument("--columns", type=int, help="tiles in a row (default: a square grid)")
    parser.add_argument("--size", default="1280x720", help="window size, WxH (default 1280x720)")
    parser.add_argument("--frames", type=int, help="stop each tile after N frames")
    parser.add_argument("--screenshot", help="write the window to this PNG when the wall stops")
    parser.add_argument("--stats", action="store_true", help="print each tile's frames shown and dropped on exit")
    parser.add_argument("--binding", choices=BINDINGS, help="Qt binding (default: the first one installed)")
    parser.add_argument("--matrix", choices=("bt601", "bt709"), help="source matrix (default: bt709 from 720 lines)")
    return parser.parse_args()


def feed_class(QtCore):
    """The QObject a decode thread emits its pictures through, in the binding's own signal type."""
    signal = getattr(QtCore, "pyqtSignal", None) or QtCore.Signal

    class Feed(QtCore.QObject):
        picture = signal(object)  # (seconds, converted picture)
        ended = signal(object)  # the error that ended it, or None at its end

    return Feed


class Decoder:
    """A thread that decodes one input and emits its converted pictures, as
    long as its tile has room for them, until the input ends or stop()."""

    def __init__(self, source, feed, matrix):
        self.source, self.feed, self.matrix = source, feed, matrix
        self.room = threading.Semaphore(AHEAD)
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, name=f"decode {source}")

    def run(self):
        error = None
        try:
            with av.open(self.source) as container:
                stream = container.streams.video[0]
                stream.thread_type = "AUTO"
                rate = float(stream.average_rate or 30)
                for index, frame in enumerate(container.decode(stream)):
                    when = frame.time if frame.time is not None else index / rate
                    picture = (when, convert(frame, matrix_of(frame, self.matrix)))
                    if not self.wait_for_room():
                        break
                    self.feed.picture.emit(picture)
        except Exception as failure:  # noqa: BLE001  (reported by the GUI thread)
            error = failure
        self.feed.ended.emit(error)

    def wait_for_room(self):
        while not self.room.acquire(timeout=0.1):
            if self.stopping.is_set():
                return False
        return not self.stopping.is_set()

    def stop(self):
        self.stopping.set()
        self.thread.join()


class Tile:
    """GUI thread: one input's widget and the pictures it was handed, each
    shown when due on the input's clock."""

    def __init__(self, QtCore, openglwidget, video, decoder, frame_limit, on_done):
        self.openglwidget, self.video, self.decoder = openglwidget, video, decoder
        self.frame_limit, self.on_done = frame_limit, on_done
        self.waiting = collections.deque()
        self.origin = self.first_shown = self.last_shown = self.error = None
        self.interval = 1 / 30  # until two timestamps tell
        self.shown = self.dropped = 0
        self.ended = self.done = False
        self.timer = QtCore.QTimer()
        self.timer.setSingleShot(True)
        self.timer.setTimerType(QtCore.Qt.TimerType.PreciseTimer)
        self.timer.timeout.connect(self.show_due)

    def take(self, picture):
        if self.waiting and picture[0] > self.waiting[-1][0]:
            self.interval = picture[0] - self.waiting[-1][0]
        self.waiting.append(picture)
        if not self.timer.isActive():
            self.show_due()

    def end(self, error):
        self.ended, self.error = True, error
        self.show_due()

    def show_due(self):
        while self.waiting and not self.done:
            when, converted = self.waiting[0]
            now = time.monotonic()
            if self.origin is None:
                self.origin = now - when
            late = now - (self.origin + when)
            if late < 0:
                return self.timer.start(math.ceil(-late * 1000))
            self.waiting.popleft()
            self.decoder.room.release()
            if late > self.interval and self.waiting:
                self.dropped += 1
                continue
            push(self.openglwidget, self.video, converted)
            self.shown += 1
            self.first_shown = self.first_shown or now
            self.last_shown = now
            if self.frame_limit and self.shown >= self.frame_limit:
                self.finish()
        if self.ended:
            self.finish()

    def finish(self):
        if not self.done:
            self.done = True
            self.on_done()

    def stats(self):
        span = self.last_shown - self.first_shown if self.shown else 0
        return f"input={self.decoder.source} frames={self.shown} dropped={self.dropped} span={span:.3f}"


class Wall:
    """The window: a grid of tiles, one decoder each; it closes once every tile is done."""

    def __init__(self, QtCore, QtWidgets, openglwidget, args):
        self.QtCore, self.QtWidgets, self.openglwidget, self.args = QtCore, QtWidgets, openglwidget, args
        self.window = QtWidgets.QWidget()
        self.window.setWindowTitle("openglwidget wall")
        width, height = (int(n) for n in args.size.split("x"))
        self.window.resize(width, height)
        grid = QtWidgets.QGridLayout(self.window)
        grid.setContentsMargins(0, 0, 0, 0)
        grid.setSpacing(2)
        columns = args.columns or math.ceil(math.sqrt(len(args.inputs)))
        Feed = feed_class(QtCore)
        self.tiles = []
        for index, source in enumerate(args.inputs):
            video = openglwidget.create(self.window)
            grid.addWidget(video, index // columns, index % columns)
            feed = Feed()
            tile = Tile(QtCore, openglwidget, video, Decoder(source, feed, args.matrix), args.frames, self.tile_done)
            feed.picture.connect(tile.take, QtCore.Qt.ConnectionType.QueuedConnection)
            feed.ended.connect(tile.end, QtCore.Qt.ConnectionType.QueuedConnection)
            tile.feed = feed  # lives as long as its tile
            self.tiles.append(tile)

    def start(self):
        self.window.show()
        for tile in self.tiles:
            tile.decoder.thread.start()

    def tile_done(self):
        if all(tile.done for tile in self.tiles):
            self.QtCore.QTimer.singleShot(0, self.finish)

    def finish(self):
        if self.args.screenshot:
            self.window.grab().save(self.args.screenshot)
        self.window.close()

    def stop(self):
        """After the event loop: the decoders joined, then the widgets destroyed."""
        for tile in self.tiles:
            tile.decoder.stop()
        if self.args.stats:
            for index, tile in enumerate(self.tiles):
                print(f"tile={index} {tile.stats()}", flush=True)
        for tile in self.tiles:
            self.openglwidget.destroy(tile.video)
        return [f"{tile.decoder.source}: {tile.error}" for tile in self.tiles if tile.error]


def main():
    args = parse_args()
    QtCore, _QtGui, QtWidgets = import_binding(args.binding)
    openglwidget = importlib.import_module("openglwidget")  # after the binding; asks for OpenGL 3.3 core
    app = QtWidgets.QApplication(sys.argv[:1])
    wall = Wall(QtCore, QtWidgets, openglwidget, args)
    wall.start()
    status = app.exec() if hasattr(app, "exec") else app.exec_()
    failures = wall.stop()
    if failures:
        sys.exit("\n".join(failures))
    return status


if __name__ == "__main__":
    sys.exit(main())
