# Configures the project in a scratch directory as a packager would, on a
# machine where only Qt and spdlog are installed: GoogleTest, Google
# Benchmark, SDL2 and the Python headers are hidden from find_package and
# pkg-config finds nothing, so FFmpeg is missing too.
#   CASE         nothing   a plain configure (every part AUTO) succeeds,
#                          says of each part that it is off, builds and
#                          installs the library under its package name
#                library   the library alone (every part OFF) configures,
#                          looks for none of the parts' dependencies, builds
#                          and installs under its package name
#                subproject  added with add_subdirectory, no part is built
#                          and the configure looks for none of their
#                          dependencies
#                missing   PART=ON alone must fail, naming DEBIAN_PACKAGE
#                oldffmpeg the examples with FFmpeg 4.4's libraries (pkg-config
#                          files that say so) must fail, naming FFmpeg 5.0
#                sidebyside  the library alone for the other Qt
#                          (OTHER_QT_MAJOR_VERSION, OTHER_PACKAGE) and this
#                          build (BUILD_DIR, whose library directory is
#                          LIBDIR) install into one prefix, each whole and
#                          found by pkg-config under its own name; skipped
#                          when the other Qt is not installed
include(${CMAKE_CURRENT_LIST_DIR}/../support/RunCommand.cmake)

function(configure source)
    file(REMOVE_RECURSE ${WORK}/build ${WORK}/prefix)
    file(MAKE_DIRECTORY ${WORK}/empty-pkgconfig)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${WORK}/empty-pkgconfig PKG_CONFIG_PATH=
            ${CMAKE_COMMAND} -S ${source} -B ${WORK}/build -G Ninja
            -DOPENGLWIDGET_QT_MAJOR_VERSION=${QT_MAJOR_VERSION}
            -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
            -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
            -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON
            -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON
            ${ARGN}
        RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(failed ${failed} PARENT_SCOPE)
    set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_configured)
    if(failed)
        message(FATAL_ERROR "the configure failed:\n${output}")
    endif()
endfunction()

# Entries that the parts' pkg-config, find_path, find_library and
# find_program calls leave in the cache, found or not; none may be there.
# (The hidden packages leave none either way: hiding them is what shows that
# the configure does without them.)
function(expect_no_part_dependency_looked_for)
    file(STRINGS ${WORK}/build/CMakeCache.txt looked_for
        REGEX "^(FFMPEG_[A-Z_]+|LIBYUV_[A-Z_]+|OPENGLWIDGET_FFMPEG_TOOL)[:=]")
    if(looked_for)
        message(FATAL_ERROR "the configure looked for a part's dependency: ${looked_for}")
    endif()
endfunction()

function(expect_installed package)
    file(GLOB_RECURSE installed RELATIVE ${WORK}/prefix ${WORK}/prefix/*)
    foreach(expected lib${package}.so.1 ${package}Config.cmake ${package}.pc OpenGLWidget/OpenGLWidgetAPI.h)
        set(matching ${installed})
        list(FILTER matching INCLUDE REGEX "(^|/)${expected}$")
        if(NOT matching)
            message(FATAL_ERROR "the install has no ${expected}: ${installed}")
        endif()
    endforeach()
endfunction()

set(library_alone -DOPENGLWIDGET_BUILD_TESTS=OFF -DOPENGLWIDGET_BUILD_EXAMPLES=OFF -DOPENGLWIDGET_BUILD_BENCH=OFF)
if(CASE STREQUAL "nothing")
    configure(${SOURCE})
    expect_configured()
    foreach(part IN ITEMS TESTS EXAMPLES BENCH PYTHON)
        if(NOT output MATCHES "-- OPENGLWIDGET_BUILD_${part} is off: [^\n]+ not found")
            message(FATAL_ERROR "the configure does not say why OPENGLWIDGET_BUILD_${part} is off:\n${output}")
        endif()
    endforeach()
    run(${CMAKE_COMMAND} --build ${WORK}/build)
    run(${CMAKE_COMMAND} --install ${WORK}/build --prefix ${WORK}/prefix)
    expect_installed(${PACKAGE})
elseif(CASE STREQUAL "library")
    configure(${SOURCE} ${library_alone})
    expect_configured()
    expect_no_part_dependency_looked_for()
    run(${CMAKE_COMMAND} --build ${WORK}/build)
    run(${CMAKE_COMMAND} --install ${WORK}/build --prefix ${WORK}/prefix)
    expect_installed(${PACKAGE})
elseif(CASE STREQUAL "sidebyside")
    configure(${SOURCE} ${library_alone} -DOPENGLWIDGET_QT_MAJOR_VERSION=${OTHER_QT_MAJOR_VERSION}
        -DCMAKE_INSTALL_LIBDIR=${LIBDIR})
    if(failed AND output MATCHES "provided by \"Qt${OTHER_QT_MAJOR_VERSION}\"")
        message("SKIPPED: Qt ${OTHER_QT_MAJOR_VERSION} is not installed")
        return()
    endif()
    expect_configured()
    run(${CMAKE_COMMAND} --build ${WORK}/build)
    run(${CMAKE_COMMAND} --install ${WORK}/build --prefix ${WORK}/prefix)
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix)
    set(pkgconfig_dir ${WORK}/prefix/${LIBDIR}/pkgconfig)
    # Had one install overwritten the other's files, one package would link
    # the other's library or require the other's Qt.
    foreach(build IN ITEMS "${PACKAGE};${QT_MAJOR_VERSION}" "${OTHER_PACKAGE};${OTHER_QT_MAJOR_VERSION}")
        list(GET build 0 package)
        list(GET build 1 qt)
        expect_installed(${package})
        set(answers "")
        foreach(query IN ITEMS --libs --print-requires)
            execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pkgconfig_dir}
                    pkg-config ${query} ${package}
                OUTPUT_VARIABLE answer RESULT_VARIABLE failed)
            string(APPEND answers "${answer}")
        endforeach()
        if(failed OR NOT answers MATCHES "-l${package}( |\n|$)" OR NOT answers MATCHES "Qt${qt}Widgets")
            message(FATAL_ERROR "pkg-config says of ${package}: '${answers}'")
        endif()
    endforeach()
elseif(CASE STREQUAL "subproject")
    configure(${CMAKE_CURRENT_LIST_DIR}/subproject -DOPENGLWIDGET_SOURCE=${SOURCE})
    expect_configured()
    expect_no_part_dependency_looked_for()
    file(STRINGS ${WORK}/build/CMakeCache.txt parts REGEX "^OPENGLWIDGET_BUILD_[A-Z]+:[A-Z]+=(ON|AUTO)$")
    if(parts)
        message(FATAL_ERROR "parts built by default in a subproject: ${parts}")
    endif()
elseif(CASE STREQUAL "missing")
    set(parts TESTS EXAMPLES BENCH)
    list(TRANSFORM parts PREPEND -DOPENGLWIDGET_BUILD_)
    list(TRANSFORM parts APPEND =OFF)
    configure(${SOURCE} ${parts} -D${PART}=ON)
    if(NOT failed)
        message(FATAL_ERROR "${PART}=ON configured without its dependencies")
    endif()
    string(FIND "${output}" "${DEBIAN_PACKAGE}" named)
    if(named EQUAL -1)
        message(FATAL_ERROR "the failure does not name ${DEBIAN_PACKAGE}:\n${output}")
    endif()
elseif(CASE STREQUAL "oldffmpeg")
    file(REMOVE_RECURSE ${WORK})
    foreach(library IN ITEMS "avformat;58.76.100" "avcodec;58.134.100" "swscale;5.9.100" "avutil;56.70.100")
        list(GET library 0 name)
        list(GET library 1 version)
        file(WRITE ${WORK}/empty-pkgconfig/lib${name}.pc
            "Name: lib${name}\nDescription: FFmpeg 4.4's\nVersion: ${version}\nLibs: -l${name}\nCflags:\n")
    endforeach()
    set(parts TESTS BENCH)
    list(TRANSFORM parts PREPEND -DOPENGLWIDGET_BUILD_)
    list(TRANSFORM parts APPEND =OFF)
    configure(${SOURCE} ${parts} -DOPENGLWIDGET_BUILD_EXAMPLES=ON)
    if(NOT failed OR NOT output MATCHES "FFmpeg 5\\.0 or newer")
        message(FATAL_ERROR "the examples configured with FFmpeg 4.4, or failed without naming FFmpeg 5.0:\n${output}")
    endif()
else()
    message(FATAL_ERROR "unknown case '${CASE}'")
endif()
