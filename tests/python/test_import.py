"""What importing the package does: pick the native module of the binding's
Qt, name what is missing, and ask Qt for the OpenGL 3.3 core context; and
what the package says of itself: typed, MIT-licensed."""
import importlib
import importlib.metadata
import os
import shutil
import subprocess
import sys

import support
from support import openglwidget

PACKAGE_PARENT = os.path.dirname(os.path.dirname(openglwidget.__file__))


def run_python(code, pythonpath):
    env = dict(os.environ, PYTHONPATH=str(pythonpath))
    return subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                          timeout=support.PROGRAM_DEADLINE)


def test_import_without_a_binding_names_them():
    result = run_python("import openglwidget", PACKAGE_PARENT)
    assert "ImportError" in result.stderr and "import a Qt binding (PyQt5, PySide2, PyQt6" in result.stderr


def test_import_without_the_build_names_binding_and_build(tmp_path):
    # The pure-Python half alone, as when only the other Qt's build is installed.
    shutil.copytree(os.path.dirname(openglwidget.__file__), tmp_path / "openglwidget",
                    ignore=shutil.ignore_patterns("_native*", "__pycache__"))
    qt_major = importlib.import_module(support.BINDING + ".QtCore").qVersion().split(".")[0]
    result = run_python(f"import {support.BINDING}, openglwidget", tmp_path)
    assert f"ImportError: openglwidget: {support.BINDING} needs the Qt {qt_major} build of OpenGLWidget" in result.stderr


def test_import_before_the_application_asks_for_core_profile():
    code = "\n".join([
        f"from {support.BINDING} import QtGui, QtWidgets",
        "import openglwidget",
        "app = QtWidgets.QApplication([])",
        "f = QtGui.QSurfaceFormat.defaultFormat()",
        "print(f.majorVersion(), f.minorVersion(), f.profile() == QtGui.QSurfaceFormat.OpenGLContextProfile.CoreProfile)",
    ])
    result = run_python(code, PACKAGE_PARENT)
    assert result.stdout.split() == ["3", "3", "True"], result.stderr


def test_the_package_is_typed_and_says_its_licence():
    assert os.path.isfile(os.path.join(os.path.dirname(openglwidget.__file__), "py.typed"))
    metadata = importlib.metadata.metadata("openglwidget")
    assert metadata["License"] == "MIT"
