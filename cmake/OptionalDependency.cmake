# The tests, examples, benchmarks and Python package need more than the
# library. Each is a part, an option of three values:
#   AUTO  built when everything it needs is found, else left out with one
#         status line that says what is missing (the default of a top-level
#         build, so that Qt and spdlog alone build and install the library)
#   ON    built; the configure stops when something it needs is missing and
#         names the Debian package to install (CI and the packaging ask so)
#   OFF   neither built nor its dependencies looked for (the default when
#         this project is added with add_subdirectory)
# What a part needs is looked for before any part is added, in its
# Dependencies.cmake, so that a part is either built whole or not at all:
#
#   if(OPENGLWIDGET_BUILD_FOO)            # AUTO or ON: look
#       openglwidget_find_package(OPENGLWIDGET_BUILD_FOO libfoo-dev Foo)
#       ...
#   endif()
#   openglwidget_part_decided(OPENGLWIDGET_BUILD_FOO)
#
# After that, OPENGLWIDGET_BUILD_FOO is ON or OFF for the rest of the
# configure (a normal variable over the cached AUTO).

# Declares a part.
function(openglwidget_part part description)
    if(PROJECT_IS_TOP_LEVEL)
        set(default AUTO)
    else()
        set(default OFF)
    endif()
    set(${part} ${default} CACHE STRING "${description}: AUTO (when what it needs is found), ON or OFF")
    set_property(CACHE ${part} PROPERTY STRINGS AUTO ON OFF)
endfunction()

# Whether the part was asked for by name, so that anything missing is an error.
function(openglwidget_part_forced part out)
    string(TOUPPER "${${part}}" value)
    if(value STREQUAL "AUTO" OR NOT value)
        set(${out} FALSE PARENT_SCOPE)
    else()
        set(${out} TRUE PARENT_SCOPE)
    endif()
endfunction()

# Something the part needs is missing: the configure stops when the part was
# forced ON; under AUTO it is noted for openglwidget_part_decided.
function(openglwidget_dependency_missing part what debian_package)
    openglwidget_part_forced(${part} forced)
    if(forced)
        message(FATAL_ERROR "${part} needs ${what}, which was not found: install ${debian_package} "
            "(scripts/install-deps.sh installs everything), or configure with -D${part}=OFF")
    endif()
    set(${part}_MISSING ${${part}_MISSING} "${what}" PARENT_SCOPE)
    set(${part}_MISSING_PACKAGES ${${part}_MISSING_PACKAGES} ${debian_package} PARENT_SCOPE)
endfunction()

# find_package(<package> <args>...) that fails as above.
# Usage: openglwidget_find_package(<part> <debian package> <package> <args>...)
macro(openglwidget_find_package part debian_package package)
    find_package(${package} ${ARGN} QUIET)
    if(NOT ${package}_FOUND)
        openglwidget_dependency_missing(${part} ${package} ${debian_package})
    endif()
endmacro()

# Settles the part to ON or OFF, with a status line when it is off.
function(openglwidget_part_decided part)
    string(TOUPPER "${${part}}" value)
    if(${part}_MISSING)
        list(JOIN ${part}_MISSING ", " missing)
        list(REMOVE_DUPLICATES ${part}_MISSING_PACKAGES)
        list(JOIN ${part}_MISSING_PACKAGES " " packages)
        message(STATUS "${part} is off: ${missing} not found (install ${packages})")
        set(${part} OFF PARENT_SCOPE)
    elseif(value STREQUAL "AUTO" OR value)
        set(${part} ON PARENT_SCOPE)
    else()
        message(STATUS "${part} is off: configured ${part}=${${part}}")
        set(${part} OFF PARENT_SCOPE)
    endif()
endfunction()
