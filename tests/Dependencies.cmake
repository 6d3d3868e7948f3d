# What the tests need beyond the library: GoogleTest; qmake and make for the
# qmake host; and, when the demo player is built, the tools its tests run it
# with.
if(OPENGLWIDGET_BUILD_TESTS)
    openglwidget_find_package(OPENGLWIDGET_BUILD_TESTS libgtest-dev GTest)
    openglwidget_qmake(OPENGLWIDGET_QMAKE)
    if(NOT EXISTS "${OPENGLWIDGET_QMAKE}")
        openglwidget_dependency_missing(OPENGLWIDGET_BUILD_TESTS qmake ${OPENGLWIDGET_QT_QMAKE_PACKAGE})
    endif()
    find_program(OPENGLWIDGET_MAKE make)
    if(NOT OPENGLWIDGET_MAKE)
        openglwidget_dependency_missing(OPENGLWIDGET_BUILD_TESTS make make)
    endif()
    if(OPENGLWIDGET_BUILD_EXAMPLES)
        # The player's tests make their clips with the ffmpeg tool, drive its
        # window (keys, hiding, geometry) as a user would, and start X
        # servers of their own.
        find_program(OPENGLWIDGET_FFMPEG_TOOL ffmpeg)
        if(NOT OPENGLWIDGET_FFMPEG_TOOL)
            openglwidget_dependency_missing(OPENGLWIDGET_BUILD_TESTS "the ffmpeg tool" ffmpeg)
        endif()
        find_program(OPENGLWIDGET_XDOTOOL xdotool)
        if(NOT OPENGLWIDGET_XDOTOOL)
            openglwidget_dependency_missing(OPENGLWIDGET_BUILD_TESTS xdotool xdotool)
        endif()
        find_program(OPENGLWIDGET_XVFB Xvfb)
        if(NOT OPENGLWIDGET_XVFB)
            openglwidget_dependency_missing(OPENGLWIDGET_BUILD_TESTS Xvfb xvfb)
        endif()
        # An RTSP camera: GStreamer's RTSP server, driven from Debian's own
        # Python (a Python of its own on PATH would lack the GI bindings).
        find_program(OPENGLWIDGET_SYSTEM_PYTHON python3 HINTS /usr/bin NO_CACHE)
        execute_process(COMMAND ${OPENGLWIDGET_SYSTEM_PYTHON} -c
                "import gi; gi.require_version('Gst', '1.0'); gi.require_version('GstRtspServer', '1.0'); from gi.repository import Gst, GstRtspServer; Gst.init(None); assert all(Gst.ElementFactory.find(e) for e in ('videotestsrc', 'x264enc', 'rtph264pay'))"
            RESULT_VARIABLE rtsp_server_missing OUTPUT_QUIET ERROR_QUIET)
        if(rtsp_server_missing)
            openglwidget_dependency_missing(OPENGLWIDGET_BUILD_TESTS "GStreamer's RTSP server for Python"
                "python3-gi gir1.2-gst-rtsp-server-1.0 gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly")
        endif()
        # The converter's width sweep runs again under valgrind, but for a
        # sanitized build.
        if(NOT OPENGLWIDGET_SANITIZED)
            find_program(OPENGLWIDGET_VALGRIND valgrind)
            if(NOT OPENGLWIDGET_VALGRIND)
                openglwidget_dependency_missing(OPENGLWIDGET_BUILD_TESTS valgrind valgrind)
            endif()
        endif()
    endif()
endif()
openglwidget_part_decided(OPENGLWIDGET_BUILD_TESTS)
