# Counts and names the sources that reach no header of Qt Widgets, Qt Gui
# or Qt PrintSupport although their target links one of them: engine code
# that sits in a view's library and so cannot run without a display. It
# reads the headers the compiler recorded for each object of those targets
# (ninja -t deps); sources the build generates (moc) are not counted.
#   cmake -DNINJA=<ninja> -DBUILD=<build dir> -DOBJECTS=<file of object paths> [-DLIMIT=<n>] -P check_widget_free_sources.cmake
#   cmake -DDEPS=<file as "ninja -t deps" prints it> [-DLIMIT=<n>] -P check_widget_free_sources.cmake
# With LIMIT it fails when more sources than that are found; without, it
# only tells.
include(${CMAKE_CURRENT_LIST_DIR}/read_ninja_deps.cmake)
fiscal_read_ninja_deps(check_widget_free_sources.cmake _lines)
set(_free "")
set(_missing "")
set(_objects 0)
set(_object "")

# Closes the object read so far: a repository source that reached no
# widget, GUI or printing header is listed.
macro(_close_object)
  if(_object AND _source AND NOT _reaches AND NOT _source MATCHES "(^|/)(build[^/]*|[^/]*_autogen)/")
    list(APPEND _free "${_target}: ${_source}")
  endif()
  set(_object "")
endmacro()

foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ ].*): deps not found")
    set(_name ${CMAKE_MATCH_1})
    _close_object()
    list(APPEND _missing ${_name})
  elseif(_line MATCHES "^([^ ].*): #deps")
    set(_name ${CMAKE_MATCH_1})
    _close_object()
    set(_object ${_name})
    set(_source "")
    set(_reaches FALSE)
    math(EXPR _objects "${_objects} + 1")
    if(_object MATCHES "CMakeFiles/([^/]+)\\.dir/")
      set(_target ${CMAKE_MATCH_1})
    else()
      set(_target ${_object})
    endif()
  elseif(_object AND _line MATCHES "^[ \t]+(.+)$")
    set(_header ${CMAKE_MATCH_1})
    if(_header MATCHES "/(QtWidgets|QtGui|QtPrintSupport|QtOpenGL|QtOpenGLWidgets)/[^/]+$")
      set(_reaches TRUE)
    elseif(NOT _source AND NOT _header MATCHES "^/")
      string(REGEX REPLACE "^(\\.\\./)+" "" _source "${_header}")
    endif()
  endif()
endforeach()
_close_object()

if(_missing)
  list(JOIN _missing "\n  " _text)
  message(FATAL_ERROR "Objects not built: build the targets first:\n  ${_text}")
endif()
if(_objects EQUAL 0)
  message(FATAL_ERROR "No object was read: nothing was checked")
endif()
list(LENGTH _free _count)
list(SORT _free)
list(JOIN _free "\n  " _text)
set(_report "${_count} widget-free sources in targets that link Qt Widgets, Gui or PrintSupport (of ${_objects} objects):\n  ${_text}")
if(DEFINED LIMIT AND _count GREATER LIMIT)
  message(FATAL_ERROR "${_report}\nAt most ${LIMIT} may be.")
endif()
message(STATUS "${_report}")
