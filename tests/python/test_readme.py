"""The README's "From Python" program runs and shows its picture."""
import os
import re
import subprocess
import sys

import pytest

import support
from support import QtGui

HERE = os.path.dirname(__file__)
README = os.path.join(HERE, "..", "..", "README.md")


def readme_program():
    with open(README, encoding="utf-8") as readme:
        section = readme.read().split("## From Python", 1)[1]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


@pytest.mark.skipif(support.BINDING != "PyQt5", reason="the README's program is written for PyQt5")
def test_readme_program_shows_its_picture(tmp_path):
    program = tmp_path / "readme_program.py"
    program.write_text(readme_program())
    screenshot = tmp_path / "shot.png"
    result = subprocess.run([sys.executable, os.path.join(HERE, "readme_runner.py"), str(program), str(screenshot)],
                            capture_output=True, text=True, timeout=support.PROGRAM_DEADLINE)
    assert result.returncode == 0, result.stderr
    image = QtGui.QImage(str(screenshot))
    # A red ramp from black on the left, blue added to the lower half.
    colours = support.colours_at_quadrants(image)
    assert colours[0][0] < colours[1][0] and colours[2][0] < colours[3][0]
    support.assert_colours_near([colours[1], colours[3]], [(191, 0, 0), (191, 0, 200)], tolerance=4)
