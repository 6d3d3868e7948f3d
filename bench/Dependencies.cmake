# What the benchmarks need beyond the library: Google Benchmark, and for
# frame_cost's reference paths SDL2, Xlib, GLX and libyuv.
if(OPENGLWIDGET_BUILD_BENCH)
    openglwidget_find_package(OPENGLWIDGET_BUILD_BENCH libbenchmark-dev benchmark)
    openglwidget_find_package(OPENGLWIDGET_BUILD_BENCH libsdl2-dev SDL2)
    openglwidget_find_package(OPENGLWIDGET_BUILD_BENCH libx11-dev X11)
    openglwidget_find_package(OPENGLWIDGET_BUILD_BENCH libgl1-mesa-dev OpenGL COMPONENTS GLX)
    find_path(LIBYUV_INCLUDE_DIR libyuv.h)
    find_library(LIBYUV_LIBRARY yuv)
    if(NOT LIBYUV_INCLUDE_DIR OR NOT LIBYUV_LIBRARY)
        openglwidget_dependency_missing(OPENGLWIDGET_BUILD_BENCH libyuv libyuv-dev)
    endif()
endif()
openglwidget_part_decided(OPENGLWIDGET_BUILD_BENCH)
