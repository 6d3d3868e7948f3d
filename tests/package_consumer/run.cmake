# Installs the built library into a scratch prefix, then configures, builds
# and runs a host project against it with find_package.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "install failed")
endif()
# The host is built with the library's compiler and flags (a sanitized
# library needs a sanitized host).
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -DCMAKE_PREFIX_PATH=${WORK}/prefix
        -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "configuring the host project failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "building the host project failed")
endif()
execute_process(COMMAND ${WORK}/build/consumer -platform offscreen RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the host project failed to run")
endif()
