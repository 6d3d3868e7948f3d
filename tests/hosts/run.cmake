# Installs the built library into a scratch prefix, builds the host program
# against the install the way one kind of host project does, and runs it.
#   KIND     cmake (find_package), qmake (link_pkgconfig) or pkgconfig (the
#            compiler driven by `pkg-config --cflags --libs` alone)
#   PACKAGE  the installed package name, for all three kinds
# The host is built with the library's compiler and flags (a sanitized
# library needs a sanitized host).
include(${CMAKE_CURRENT_LIST_DIR}/../support/RunCommand.cmake)

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix)
set(libdir ${WORK}/prefix/${LIBDIR})
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
file(MAKE_DIRECTORY ${WORK}/build)

if(KIND STREQUAL "cmake")
    run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -DCMAKE_PREFIX_PATH=${WORK}/prefix
        -DOPENGLWIDGET_PACKAGE=${PACKAGE}
        -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
    run(${CMAKE_COMMAND} --build ${WORK}/build)
elseif(KIND STREQUAL "qmake")
    run(${QMAKE} ${SOURCE}/host.pro -o ${WORK}/build/Makefile OPENGLWIDGET_PACKAGE=${PACKAGE}
        QMAKE_CXX=${CXX} QMAKE_LINK=${CXX} "QMAKE_CXXFLAGS+=${CXX_FLAGS}" "QMAKE_LFLAGS+=${LINK_FLAGS}")
    run(${MAKE} -C ${WORK}/build)
elseif(KIND STREQUAL "pkgconfig")
    execute_process(COMMAND pkg-config --cflags --libs ${PACKAGE}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "pkg-config does not know ${PACKAGE} in ${libdir}/pkgconfig")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags} ${CXX_FLAGS} ${LINK_FLAGS}")
    # Qt's headers insist on position-independent code.
    run(${CXX} -std=c++17 -fPIC ${SOURCE}/main.cpp ${SOURCE}/yuv_header_alone.cpp ${flags} -o ${WORK}/build/host)
else()
    message(FATAL_ERROR "unknown host kind '${KIND}'")
endif()

# Only the CMake host gets a run path from its build; the others find the
# library the way an installed host would, through the loader's path.
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK}/build/host)
