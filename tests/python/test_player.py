"""The example player, run as a user would, headless, on clips that ffmpeg
makes here: one colour, so the screenshot shows whether each source's range
and matrix were converted right."""
import functools
import http.server
import os
import re
import subprocess
import sys
import threading

import pytest

import support
from support import QtGui

PLAYER = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python", "player.py")
COLOUR = (230, 120, 20)

# name: ffmpeg output options giving that range and matrix
CLIPS = {
    "BT.601 limited range": ["-vf", "scale=out_color_matrix=bt601:out_range=tv,format=yuv420p",
                             "-color_range", "tv", "-colorspace", "smpte170m"],
    "BT.601 full range": ["-vf", "scale=out_color_matrix=bt601:out_range=pc,format=yuvj420p",
                          "-color_range", "pc", "-colorspace", "smpte170m"],
    "BT.709 limited range, HD": ["-vf", "scale=1280:720:out_color_matrix=bt709:out_range=tv,format=yuv420p",
                                 "-color_range", "tv", "-colorspace", "bt709"],
}


@pytest.fixture(scope="module")
def clips(tmp_path_factory):
    folder = tmp_path_factory.mktemp("clips")
    return {name: support.make_clip(folder / (re.sub(r"\W+", "-", name) + ".mp4"), COLOUR, options)
            for name, options in CLIPS.items()}


def play(clip, *flags):
    return subprocess.run([sys.executable, PLAYER, str(clip), "--binding", support.BINDING, *flags],
                          capture_output=True, text=True, timeout=support.PROGRAM_DEADLINE)


@pytest.mark.parametrize("clip", CLIPS)
def test_plays_and_shows_the_colour(clips, clip, tmp_path):
    screenshot = tmp_path / "shot.png"
    result = play(clips[clip], "--frames", "20", "--screenshot", str(screenshot), "--stats")
    assert result.returncode == 0, result.stderr
    stats = re.search(r"frames=(\d+) dropped=(\d+)", result.stdout)
    assert stats, result.stdout
    assert int(stats.group(1)) == 20
    image = QtGui.QImage(str(screenshot))
    assert not image.isNull()
    support.assert_colours_near(support.colours_at_quadrants(image), [COLOUR] * 4, tolerance=6)


def test_plays_a_clip_to_its_end(clips):
    result = play(clips["BT.601 limited range"], "--stats")
    assert result.returncode == 0, result.stderr
    shown, dropped = map(int, re.search(r"frames=(\d+) dropped=(\d+)", result.stdout).groups())
    assert shown + dropped == 60


def test_unreadable_input_fails(tmp_path):
    missing = tmp_path / "missing.mp4"
    result = play(missing)
    assert result.returncode != 0
    assert "missing.mp4" in result.stderr


@pytest.fixture
def clip_url(clips):
    """The BT.601 clip over HTTP from 127.0.0.1, on a port the system picks."""
    clip = clips["BT.601 limited range"]
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=str(clip.parent))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    yield f"http://127.0.0.1:{server.server_address[1]}/{clip.name}"
    server.shutdown()
    server.server_close()


def test_plays_a_url(clip_url):
    result = play(clip_url, "--frames", "10", "--stats")
    assert result.returncode == 0, result.stderr
    assert "frames=10 " in result.stdout
