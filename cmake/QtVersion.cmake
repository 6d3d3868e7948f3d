# The one place that knows which Qt the build uses. Everything else links the
# targets named here and calls Qt's versionless commands (qt_add_resources).
set(OPENGLWIDGET_QT_MAJOR_VERSION 5 CACHE STRING "Major version of Qt to build against (5 or 6)")
set_property(CACHE OPENGLWIDGET_QT_MAJOR_VERSION PROPERTY STRINGS 5 6)

# The library, CMake package and pkg-config name of the build for a Qt major
# version: the Qt 5 names are those from before there was a Qt 6 build; the
# suffix lets both builds install into one prefix.
function(openglwidget_package_name major_version out)
    if(major_version STREQUAL "5")
        set(${out} OpenGLWidget PARENT_SCOPE)
    else()
        set(${out} OpenGLWidget-qt${major_version} PARENT_SCOPE)
    endif()
endfunction()

if(OPENGLWIDGET_QT_MAJOR_VERSION STREQUAL "5")
    set(OPENGLWIDGET_QT_MINIMUM_VERSION 5.15)
    # Qt 5 keeps QOpenGLWidget in Widgets and the GL wrappers in Gui.
    set(OPENGLWIDGET_QT_COMPONENTS Core Gui Widgets)
    set(OPENGLWIDGET_QT_QMAKE_PACKAGE qt5-qmake)
elseif(OPENGLWIDGET_QT_MAJOR_VERSION STREQUAL "6")
    set(OPENGLWIDGET_QT_MINIMUM_VERSION 6.4)
    set(OPENGLWIDGET_QT_COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets)
    set(OPENGLWIDGET_QT_QMAKE_PACKAGE qmake6)
else()
    message(FATAL_ERROR "OPENGLWIDGET_QT_MAJOR_VERSION must be 5 or 6, not '${OPENGLWIDGET_QT_MAJOR_VERSION}'")
endif()
openglwidget_package_name(${OPENGLWIDGET_QT_MAJOR_VERSION} OPENGLWIDGET_PACKAGE_NAME)

set(OPENGLWIDGET_QT Qt${OPENGLWIDGET_QT_MAJOR_VERSION})
find_package(${OPENGLWIDGET_QT} ${OPENGLWIDGET_QT_MINIMUM_VERSION} REQUIRED COMPONENTS ${OPENGLWIDGET_QT_COMPONENTS})

# Versioned names for what the installed package exports: a host may turn
# Qt's versionless targets off.
set(OPENGLWIDGET_QT_LIBRARIES "")
# pkg-config module names of the same Qt modules (Qt5Widgets, Qt6OpenGL, ...).
set(OPENGLWIDGET_QT_PKGCONFIG_MODULES "")
foreach(component IN LISTS OPENGLWIDGET_QT_COMPONENTS)
    list(APPEND OPENGLWIDGET_QT_LIBRARIES ${OPENGLWIDGET_QT}::${component})
    list(APPEND OPENGLWIDGET_QT_PKGCONFIG_MODULES ${OPENGLWIDGET_QT}${component})
endforeach()

# Finds further Qt modules (Test, ...) of the same major version; use them
# through the versionless targets (Qt::Test).
macro(openglwidget_find_qt_components)
    find_package(${OPENGLWIDGET_QT} ${OPENGLWIDGET_QT_MINIMUM_VERSION} REQUIRED COMPONENTS ${ARGN})
endmacro()

# Where this Qt's qmake is (which may not be installed; its Debian package is
# OPENGLWIDGET_QT_QMAKE_PACKAGE). Qt 5 sets the location directly, Qt 6 per
# configuration.
function(openglwidget_qmake out)
    set(tool ${OPENGLWIDGET_QT}::qmake)
    get_target_property(location ${tool} IMPORTED_LOCATION)
    if(NOT location)
        get_target_property(configurations ${tool} IMPORTED_CONFIGURATIONS)
        list(GET configurations 0 configuration)
        get_target_property(location ${tool} IMPORTED_LOCATION_${configuration})
    endif()
    set(${out} ${location} PARENT_SCOPE)
endfunction()
