"""The package's type hints, as a host's type checker reads them: right
calls pass, and each wrong one is found on its line."""
import os
import re
import subprocess
import sys

import support
from support import openglwidget

HOST = '''\
import numpy as np
import openglwidget

video = openglwidget.create()
openglwidget.refresh_rgba(video, np.zeros((4, 4, 4), np.uint8))
openglwidget.refresh_yuv420(video, bytes(16), bytearray(4), memoryview(bytes(4)), 4, 4)
openglwidget.refresh_yuv420(video, np.zeros((4, 4), np.uint8), bytes(4), bytes(4), 4, 4)
openglwidget.destroy(video)
openglwidget.refresh_yuv420(video, bytes(16), bytes(4), bytes(4), "4", 4)
openglwidget.refresh_yuv420(video, [0] * 16, bytes(4), bytes(4), 4, 4)
shown: int = openglwidget.refresh_rgba(video, np.zeros((4, 4, 4), np.uint8))
openglwidget.create(parent=video, size=4)
'''
WRONG_LINES = [9, 10, 11, 12]


def test_a_host_type_checks_and_its_mistakes_are_found(tmp_path):
    host = tmp_path / "host.py"
    host.write_text(HOST)
    # mypy reads an installed package's hints only when the package says it is typed.
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(openglwidget.__file__)))
    result = subprocess.run([sys.executable, "-m", "mypy", "--no-incremental", "--cache-dir", os.devnull,
                             "--python-executable", sys.executable, str(host)],
                            env=env, cwd=tmp_path, capture_output=True, text=True,
                            timeout=support.PROGRAM_DEADLINE)
    errors = sorted({int(line) for line in re.findall(r"^host\.py:(\d+): error", result.stdout, re.M)})
    assert errors == WRONG_LINES, result.stdout + result.stderr
