# Builds the Firebird configuration folder of this build in
# <build>/firebird. Debian's engine runs in "Super" mode, which locks a
# database file for one process; our programs share a file (the desktop
# program with the importer and the generators), so we run the embedded
# engine in SuperClassic mode from a folder of our own. The engine finds it
# through the FIREBIRD environment variable. "plugins" may be a link, but
# "intl" must hold real copies or every character set is "not installed".
set(FIREBIRD_ENGINE_DIR "/usr/lib/x86_64-linux-gnu/firebird/3.0" CACHE PATH "Folder of the Firebird 3 engine")
set(FIREBIRD_CONF_DIR "${CMAKE_BINARY_DIR}/firebird")

file(MAKE_DIRECTORY "${FIREBIRD_CONF_DIR}/intl")
file(WRITE "${FIREBIRD_CONF_DIR}/firebird.conf"
  "# Written by the build: shared-file embedded engine.\nServerMode = SuperClassic\n")
foreach(f plugins.conf firebird.msg)
  if(EXISTS "${FIREBIRD_ENGINE_DIR}/${f}")
    file(COPY "${FIREBIRD_ENGINE_DIR}/${f}" DESTINATION "${FIREBIRD_CONF_DIR}")
  endif()
endforeach()
file(GLOB _fb_intl "${FIREBIRD_ENGINE_DIR}/intl/*")
file(COPY ${_fb_intl} DESTINATION "${FIREBIRD_CONF_DIR}/intl")
if(NOT EXISTS "${FIREBIRD_CONF_DIR}/plugins")
  file(CREATE_LINK "${FIREBIRD_ENGINE_DIR}/plugins" "${FIREBIRD_CONF_DIR}/plugins" SYMBOLIC)
endif()
