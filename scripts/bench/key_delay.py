#!/usr/bin/env python3
"""How long a key takes to act on a playing wall, on a quiet machine and
beside a CPU hog on every core. The player runs with --stats-every 1; the
key is `s`, whose snapshot line on stdout says it acted. The delay is from
xdotool's start to the line's arrival: xdotool's own start, the snapshot's
grab and its PNG are in it, so it overstates the key's own wait. The delay
from xdotool's return (the key sent) is given too; it can be below zero, as
the player may act before xdotool has exited.

    key_delay.py --presses N --hog-command 'stress-ng --cpu 15' -- PLAYER ARGS...

Prints one line a phase: the delays (median, max, all) and the window's
compositions a second in it.
"""
import argparse
import os
import queue
import random
import shlex
import signal
import statistics
import subprocess
import sys
import threading
import time

SNAPSHOT = "snapshot written to "
# How long a phase lets a key act before it counts it as lost.
KEY_TIMEOUT_S = 10.0
# The hog's first seconds are left out: the wall is still catching up.
HOG_SETTLE_S = 5.0


def stat_of(key, line):
    for field in line.split():
        if field.startswith(key + "="):
            return float(field.split("=", 1)[1])
    return None


class Player:
    """The player, its stdout read on a thread of its own."""

    def __init__(self, command):
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.snapshots = queue.Queue()
        self.totals = []  # (monotonic time, flushes)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            now = time.monotonic()
            if line.startswith(SNAPSHOT):
                self.snapshots.put((now, line[len(SNAPSHOT):].strip()))
            elif line.startswith("total "):
                flushes = stat_of("flushes", line)
                if flushes is not None:
                    self.totals.append((now, flushes))

    def window(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                                   capture_output=True, text=True).stdout.split()
            if found and len(self.totals) >= 2:
                return found[0]
            time.sleep(0.2)
        sys.exit("key_delay.py: the player showed no window within 30 s")

    def compositions_per_second(self, since, until):
        inside = [(t, f) for t, f in self.totals if since <= t <= until]
        if len(inside) < 2:
            return float("nan")
        return (inside[-1][1] - inside[0][1]) / (inside[-1][0] - inside[0][0])

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()


def phase(player, window, presses, name):
    started = time.monotonic()
    delays = []
    xdotool_times = []
    after_sent = []
    for _ in range(presses):
        time.sleep(random.uniform(0.5, 1.0))  # off the tick's phase
        started_xdotool = time.monotonic()
        subprocess.run(["xdotool", "key", "--window", window, "s"], check=True, stderr=subprocess.DEVNULL)
        sent = time.monotonic()
        xdotool_times.append((sent - started_xdotool) * 1000)
        try:
            acted, path = player.snapshots.get(timeout=KEY_TIMEOUT_S)
        except queue.Empty:
            sys.exit(f"key_delay.py: {name}: a key had no effect within {KEY_TIMEOUT_S:.0f} s")
        os.remove(path)
        delays.append((acted - started_xdotool) * 1000)
        after_sent.append((acted - sent) * 1000)
    rate = player.compositions_per_second(started, time.monotonic())
    print(f"{name}: key delay ms median={statistics.median(delays):.0f} max={max(delays):.0f} "
          f"after_sent_median={statistics.median(after_sent):.0f} after_sent_max={max(after_sent):.0f} "
          f"xdotool_ms_median={statistics.median(xdotool_times):.0f} compositions_per_s={rate:.1f} "
          f"all={','.join(f'{d:.0f}' for d in delays)}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--presses", type=int, default=20)
    parser.add_argument("--hog-command", required=True)
    parser.add_argument("player", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    command = arguments.player[1:] if arguments.player[:1] == ["--"] else arguments.player

    player = Player(command + ["--stats", "--stats-every", "1"])
    try:
        window = player.window()
        phase(player, window, arguments.presses, "quiet")
        hog = subprocess.Popen(shlex.split(arguments.hog_command), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            time.sleep(HOG_SETTLE_S)
            phase(player, window, arguments.presses, "hog")
        finally:
            hog.terminate()
            hog.wait()
    finally:
        player.stop()


if __name__ == "__main__":
    main()
