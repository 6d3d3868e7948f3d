"""A host that replaces pages of widgets, keeping its old references and
pushing through them: a reference to a widget Qt deleted is refused on every
call, however the widget went, also once a new widget has its address, and
create() never hands back an old reference's object."""
import numpy as np
import pytest

import support
from support import QtCore, QtWidgets, openglwidget

PAGE_SIZE = 16
ROUNDS = 8
TILE_WIDTH, TILE_HEIGHT = 32, 24
SHOWN = (20, 200, 90)  # pushed through the page's own references
STALE = (230, 30, 30)  # pushed through the old ones


def rgba_frame(colour):
    frame = np.empty((TILE_HEIGHT, TILE_WIDTH, 4), np.uint8)
    frame[...] = colour + (255,)
    return frame


STALE_CALLS = {
    "refresh_rgba": lambda video: openglwidget.refresh_rgba(video, rgba_frame(STALE)),
    "refresh_yuv420": lambda video: openglwidget.refresh_yuv420(
        video, bytes(TILE_WIDTH * TILE_HEIGHT), *[bytes(TILE_WIDTH * TILE_HEIGHT // 4)] * 2, TILE_WIDTH, TILE_HEIGHT),
}


def destroy_each(page, videos):
    for video in videos:
        openglwidget.destroy(video)
    page.deleteLater()


def delete_each_later(page, videos):
    for video in videos:
        video.deleteLater()
    page.deleteLater()


def delete_the_page(page, _videos):
    page.deleteLater()


def close_the_window(page, _videos):
    page.setAttribute(QtCore.Qt.WidgetAttribute.WA_DeleteOnClose)
    page.close()


WAYS = {
    "destroy()": destroy_each,
    "deleteLater()": delete_each_later,
    "parent deleted": delete_the_page,
    "window closed": close_the_window,
}


def laid_out(page, videos):
    grid = QtWidgets.QGridLayout(page)
    for index, video in enumerate(videos):
        grid.addWidget(video, index // 4, index % 4)


def placed_by_hand(page, videos):
    for index, video in enumerate(videos):
        video.move(index % 4 * TILE_WIDTH, index // 4 * TILE_HEIGHT)
    page.resize(4 * TILE_WIDTH, 4 * TILE_HEIGHT)


# PySide2 notices a widget's deletion with its parent when a layout took it,
# and misses it otherwise.
PLACEMENTS = {"in a grid layout": laid_out, "placed by hand": placed_by_hand}


def shown_page(placement):
    """A window of PAGE_SIZE widgets, shown, each with its context."""
    page = QtWidgets.QWidget()
    videos = [openglwidget.create(page) for _ in range(PAGE_SIZE)]
    for video in videos:
        video.setFixedSize(TILE_WIDTH, TILE_HEIGHT)
    PLACEMENTS[placement](page, videos)
    page.show()
    # Well under a second, unless the machine is very busy.
    assert support.process_events_until(lambda: page.windowHandle() is not None and page.windowHandle().isExposed(),
                                        seconds=60)
    for video in videos:
        support.grab(video)  # makes Qt initialise its context now
    return page, videos


def delete(page, videos, way):
    WAYS[way](page, videos)
    QtWidgets.QApplication.sendPostedEvents(None, QtCore.QEvent.Type.DeferredDelete)


def accepted(call, video):
    try:
        call(video)
    except RuntimeError:
        return False
    return True


@pytest.mark.parametrize("placement", PLACEMENTS)
@pytest.mark.parametrize("way", WAYS)
def test_old_references_are_refused_after_the_page_is_replaced(app, way, placement):
    old = []  # every reference of the pages gone, kept as a careless host would
    old_addresses = set()
    reused_wrappers = reused_addresses = stale_pushes_accepted = wrong_pictures = 0
    for _ in range(ROUNDS):
        page, videos = shown_page(placement)
        reused_wrappers += sum(any(video is gone for gone in old) for video in videos)
        reused_addresses += sum(openglwidget._wrapper.address(video) in old_addresses for video in videos)
        for video in videos:
            openglwidget.refresh_rgba(video, rgba_frame(SHOWN))
        stale_pushes_accepted += sum(accepted(call, gone) for gone in old for call in STALE_CALLS.values())
        wrong_pictures += sum(support.colours_at_quadrants(support.grab(video)) != [SHOWN] * 4 for video in videos)
        old_addresses.update(openglwidget._wrapper.address(video) for video in videos)
        delete(page, videos, way)
        old += videos
    assert (reused_wrappers, stale_pushes_accepted, wrong_pictures) == (0, 0, 0), (
        f"create() handed back {reused_wrappers} old references; {stale_pushes_accepted} pushes through "
        f"references to deleted widgets were accepted; {wrong_pictures} widgets showed a stale push")
    # Otherwise no new widget took an old address and the above proved little.
    assert reused_addresses > 0
    # Last, as one that went through deletes a live widget: destroy() and
    # create(parent) through the old references, beside a new page.
    page, videos = shown_page(placement)
    for call in (openglwidget.destroy, openglwidget.create):
        assert not any(accepted(call, gone) for gone in old), f"{call.__name__}() through an old reference"
    openglwidget.refresh_rgba(videos[0], rgba_frame(SHOWN))
    delete(page, videos, way)


def test_a_widget_found_again_through_its_parent_is_still_ours(app):
    parent = QtWidgets.QWidget()
    openglwidget.create(parent)  # and the host keeps no reference to it
    (found,) = [child for child in parent.children() if isinstance(child, QtWidgets.QWidget)]
    openglwidget.refresh_rgba(found, rgba_frame(SHOWN))
    openglwidget.destroy(found)
    parent.deleteLater()
