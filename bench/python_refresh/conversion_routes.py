#!/usr/bin/env python3
"""Per-frame cost of the ways a Python host can turn PyAV's limited-range
BT.601 4:2:0 frames into something the widget shows right: the player's
table lookup to full-range planes, libswscale to full-range planes
(yuvj420p), and libswscale to RGBA. Frames are decoded first; only the
conversion is timed, routes interleaved.

    conversion_routes.py CLIP [ROUNDS]      prints "route=NAME ms=T" lines, medians over rounds
"""
import statistics
import sys
import time

import av
import numpy as np

LUMA_TO_FULL = np.clip(np.round((np.arange(256) - 16) * 255 / 219), 0, 255).astype(np.uint8)
CHROMA_TO_FULL = np.clip(np.round((np.arange(256) - 128) * 255 / 224 + 128), 0, 255).astype(np.uint8)


def rows(plane):
    whole = np.frombuffer(plane, np.uint8, count=plane.line_size * plane.height)
    return whole.reshape(plane.height, plane.line_size)[:, : plane.width]


def table_lookup(frame):
    y, u, v = (rows(plane) for plane in frame.planes)
    return LUMA_TO_FULL.take(y), CHROMA_TO_FULL.take(u), CHROMA_TO_FULL.take(v)


ROUTES = {
    "yuv-table-lookup": table_lookup,
    "yuv-swscale-yuvj420p": lambda frame: frame.reformat(format="yuvj420p"),
    "rgba-swscale": lambda frame: frame.reformat(format="rgba", src_colorspace="ITU601"),
}


def main():
    clip, rounds = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with av.open(clip) as container:
        frames = [frame for _, frame in zip(range(60), container.decode(video=0))]
    times = {name: [] for name in ROUTES}
    for _ in range(rounds):
        for name, convert in ROUTES.items():
            start = time.perf_counter()
            for frame in frames:
                convert(frame)
            times[name].append((time.perf_counter() - start) / len(frames) * 1000)
    for name, values in times.items():
        print("route=%s ms=%.2f" % (name, statistics.median(values)))


if __name__ == "__main__":
    main()
