# Events, containers and services must run where no display exists: the
# configuration stops when a widget or GUI library reaches one of the events
# engine's libraries. Called deferred, once every link of the target is known.
function(events_refuse_gui target)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  get_target_property(_ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(_lib IN LISTS _libs _ilibs)
    if(_lib MATCHES "Qt6::(Gui|Widgets|PrintSupport)|core_utils|core_dialogs")
      message(FATAL_ERROR "${target} must not link ${_lib}: the events engine runs headless")
    endif()
  endforeach()
endfunction()
