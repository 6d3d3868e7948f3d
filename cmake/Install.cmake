include(CMakePackageConfigHelpers)

install(TARGETS OpenGLWidget EXPORT OpenGLWidgetTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/OpenGLWidget DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(OPENGLWIDGET_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OpenGLWidget)
install(EXPORT OpenGLWidgetTargets NAMESPACE OpenGLWidget:: DESTINATION ${OPENGLWIDGET_CMAKE_DIR})
configure_package_config_file(cmake/OpenGLWidgetConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/OpenGLWidgetConfig.cmake
    INSTALL_DESTINATION ${OPENGLWIDGET_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OpenGLWidgetConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/OpenGLWidgetConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/OpenGLWidgetConfigVersion.cmake
    DESTINATION ${OPENGLWIDGET_CMAKE_DIR})
