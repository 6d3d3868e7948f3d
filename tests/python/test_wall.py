"""The example wall, run as a user would, headless, on four clips that
ffmpeg makes here, each of its own colour and frame rate: every tile shows
its input's colour in its place, every picture is accounted for, and each
input is paced by its own timestamps."""
import os
import re
import subprocess
import sys

import pytest

import support
from support import QtGui

WALL = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python", "wall.py")
SECONDS = 1.2
# (colour, frames per second) of each tile, in the grid's reading order.
INPUTS = (((230, 120, 20), 25), ((20, 200, 90), 10), ((40, 60, 220), 30), ((250, 250, 250), 15))


@pytest.fixture(scope="module")
def clips(tmp_path_factory):
    folder = tmp_path_factory.mktemp("wall")
    return [support.make_clip(folder / f"tile{index}.mp4", colour, size="160x120", rate=rate, seconds=SECONDS)
            for index, (colour, rate) in enumerate(INPUTS)]


def run_wall(inputs, *flags):
    return subprocess.run([sys.executable, WALL, *map(str, inputs), "--binding", support.BINDING,
                           "--size", "640x480", "--stats", *flags],
                          capture_output=True, text=True, timeout=support.PROGRAM_DEADLINE)


def tile_stats(stdout):
    return {int(tile): (int(frames), int(dropped), float(span)) for tile, frames, dropped, span in
            re.findall(r"tile=(\d+) input=\S+ frames=(\d+) dropped=(\d+) span=([\d.]+)", stdout)}


def test_each_tile_shows_its_input_at_its_own_rate(clips, tmp_path):
    screenshot = tmp_path / "wall.png"
    result = run_wall(clips, "--screenshot", str(screenshot))
    assert result.returncode == 0, result.stderr
    stats = tile_stats(result.stdout)
    assert sorted(stats) == [0, 1, 2, 3], result.stdout
    for tile, (_, rate) in enumerate(INPUTS):
        frames, dropped, span = stats[tile]
        assert frames + dropped == round(SECONDS * rate), result.stdout
        # The first and the last picture are never dropped, and none is shown
        # before its time: shown at once, they would be a few ms apart.
        assert span >= (frames + dropped - 1) / rate - 0.001, result.stdout
    image = QtGui.QImage(str(screenshot))
    assert not image.isNull()
    support.assert_colours_near(support.colours_at_quadrants(image), [colour for colour, _ in INPUTS], tolerance=6)


def test_an_input_that_does_not_open_is_named_and_the_others_play(clips, tmp_path):
    missing = tmp_path / "missing.mp4"
    result = run_wall([clips[0], missing], "--frames", "5")
    assert result.returncode != 0
    assert "missing.mp4" in result.stderr
    assert tile_stats(result.stdout)[0][0] == 5, result.stdout
