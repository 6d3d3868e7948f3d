# What the Python package needs: the Python 3 headers. It must be built for
# the interpreter that has Debian's Qt bindings, /usr/bin/python3, even when
# another python3 comes first on PATH (pyenv and the like);
# -DPython3_EXECUTABLE=... picks another.
if(OPENGLWIDGET_BUILD_PYTHON)
    if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
        set(Python3_EXECUTABLE /usr/bin/python3)
    endif()
    find_package(Python3 3.7 COMPONENTS Interpreter Development.Module QUIET)
    if(NOT Python3_Development.Module_FOUND)
        openglwidget_dependency_missing(OPENGLWIDGET_BUILD_PYTHON "the Python 3 headers" python3-dev)
    endif()
endif()
openglwidget_part_decided(OPENGLWIDGET_BUILD_PYTHON)

# Debian's interpreter reads packages from lib/python3/dist-packages under
# /usr; others from their own lib/pythonX.Y/site-packages.
if(Python3_SITEARCH MATCHES "/dist-packages$")
    set(default_python_dir lib/python3/dist-packages)
else()
    set(default_python_dir lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/site-packages)
endif()
set(OPENGLWIDGET_PYTHON_INSTALL_DIR ${default_python_dir} CACHE STRING
    "Where the Python package goes, relative to the install prefix")
