import pytest

import support
from support import QtGui, QtWidgets, openglwidget


@pytest.fixture(scope="session")
def app():
    surface = QtGui.QSurfaceFormat()
    surface.setVersion(3, 3)
    surface.setProfile(QtGui.QSurfaceFormat.OpenGLContextProfile.CoreProfile)
    QtGui.QSurfaceFormat.setDefaultFormat(surface)
    return QtWidgets.QApplication.instance() or QtWidgets.QApplication([])


@pytest.fixture
def widget(app):
    """A shown widget with its GL context, destroyed afterwards if still alive."""
    widget = openglwidget.create()
    widget.resize(support.WIDTH, support.HEIGHT)
    widget.show()
    assert support.process_events_until(lambda: widget.windowHandle() is not None and widget.windowHandle().isExposed())
    support.grab(widget)  # makes Qt initialise the context now
    yield widget
    try:
        openglwidget.destroy(widget)
    except RuntimeError:  # the test destroyed it
        pass
