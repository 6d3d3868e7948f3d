# What the examples need beyond the library: the demo player decodes with
# FFmpeg 5.0 or newer and converts with libyuv.
if(OPENGLWIDGET_BUILD_EXAMPLES)
    openglwidget_find_package(OPENGLWIDGET_BUILD_EXAMPLES pkg-config PkgConfig)
    if(PkgConfig_FOUND)
        pkg_check_modules(FFMPEG QUIET IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
    endif()
    if(NOT FFMPEG_FOUND)
        openglwidget_dependency_missing(OPENGLWIDGET_BUILD_EXAMPLES "FFmpeg's libavformat, libavcodec, libswscale and libavutil"
            "libavformat-dev libavcodec-dev libswscale-dev libavutil-dev")
    elseif(FFMPEG_libavformat_VERSION VERSION_LESS 59)
        # Before FFmpeg 5.0 (libavformat 59) RTSP's "timeout" option is a
        # listen timeout: it makes the client a server, and every rtsp://
        # input fails.
        openglwidget_dependency_missing(OPENGLWIDGET_BUILD_EXAMPLES
            "FFmpeg 5.0 or newer (libavformat 59; ${FFMPEG_libavformat_VERSION} is too old)"
            "FFmpeg 5.0 or later (Debian 12's 5.1 will do)")
    endif()
    # Debian's libyuv ships no pkg-config file.
    find_path(PLAYER_LIBYUV_INCLUDE_DIR libyuv.h)
    find_library(PLAYER_LIBYUV_LIBRARY yuv)
    if(NOT PLAYER_LIBYUV_INCLUDE_DIR OR NOT PLAYER_LIBYUV_LIBRARY)
        openglwidget_dependency_missing(OPENGLWIDGET_BUILD_EXAMPLES libyuv libyuv-dev)
    endif()
endif()
openglwidget_part_decided(OPENGLWIDGET_BUILD_EXAMPLES)
