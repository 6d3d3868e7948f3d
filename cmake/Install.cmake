include(CMakePackageConfigHelpers)

# Installed under the build's own package name (OpenGLWidget for Qt 5,
# OpenGLWidget-qt6 for Qt 6), so both builds share one prefix; the headers
# are the same files for both.
set(OPENGLWIDGET_EXPORT_NAME ${OPENGLWIDGET_PACKAGE_NAME}Targets)
install(TARGETS OpenGLWidget EXPORT ${OPENGLWIDGET_EXPORT_NAME}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/OpenGLWidget DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(OPENGLWIDGET_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/${OPENGLWIDGET_PACKAGE_NAME})
install(EXPORT ${OPENGLWIDGET_EXPORT_NAME} NAMESPACE OpenGLWidget:: DESTINATION ${OPENGLWIDGET_CMAKE_DIR})
configure_package_config_file(cmake/OpenGLWidgetConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/${OPENGLWIDGET_PACKAGE_NAME}Config.cmake
    INSTALL_DESTINATION ${OPENGLWIDGET_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/${OPENGLWIDGET_PACKAGE_NAME}ConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/${OPENGLWIDGET_PACKAGE_NAME}Config.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/${OPENGLWIDGET_PACKAGE_NAME}ConfigVersion.cmake
    DESTINATION ${OPENGLWIDGET_CMAKE_DIR})

# For qmake (link_pkgconfig), meson and Makefile hosts. spdlog is not named:
# the public headers do not include it, and only the shared library is built,
# which brings its own dependency on spdlog's; a Requires.private would make
# pkg-config refuse hosts on machines without spdlog's development files.
list(JOIN OPENGLWIDGET_QT_PKGCONFIG_MODULES " " OPENGLWIDGET_PC_REQUIRES)
# The prefix is found from the file's own place, so an install moved with
# DESTDIR or `cmake --install --prefix` still points at itself.
file(RELATIVE_PATH OPENGLWIDGET_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" OPENGLWIDGET_PC_TO_PREFIX "${OPENGLWIDGET_PC_TO_PREFIX}")
configure_file(cmake/OpenGLWidget.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${OPENGLWIDGET_PACKAGE_NAME}.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${OPENGLWIDGET_PACKAGE_NAME}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
