"""Runs the README's Python program with QApplication.exec_ replaced by a
screenshot of its window, so that it ends by itself.

    readme_runner.py PROGRAM SCREENSHOT
"""
import runpy
import sys

from PyQt5 import QtWidgets


def screenshot_instead_of_event_loop(_app):
    for _ in range(50):
        QtWidgets.QApplication.processEvents()
    (window,) = QtWidgets.QApplication.topLevelWidgets()
    return 0 if window.grab().save(sys.argv[2]) else 1


QtWidgets.QApplication.exec_ = screenshot_instead_of_event_loop
runpy.run_path(sys.argv[1], run_name="__main__")
