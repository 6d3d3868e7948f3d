# The tests, examples and benchmarks need more than the library. When one of
# them is asked for and something it needs is missing, the configure stops
# and names the Debian package to install.
function(openglwidget_dependency_missing part what debian_package)
    message(FATAL_ERROR "${part} needs ${what}, which was not found: install ${debian_package} "
        "(scripts/install-deps.sh installs everything), or configure with -D${part}=OFF")
endfunction()

# find_package(<package> <args>...) that fails as above.
# Usage: openglwidget_find_package(<part> <debian package> <package> <args>...)
macro(openglwidget_find_package part debian_package package)
    find_package(${package} ${ARGN} QUIET)
    if(NOT ${package}_FOUND)
        openglwidget_dependency_missing(${part} ${package} ${debian_package})
    endif()
endmacro()
