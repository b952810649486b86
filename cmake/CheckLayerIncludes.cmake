# Run by the build (cmake -P) for each library of cmake/Layers.cmake:
#   LIBRARY    the library's name, for the message
#   LAYER      pure or glue
#   FILE_LIST  a file holding the list of its sources and headers
#   STAMP      written when every file passes
# A pure library's files include no GLib, GIO, GTK, GDK, WebKit, libsoup,
# cairo, pango or Enchant header; in a glue library, only files with a glue suffix
# (_gtk, _gio, _glib) may.

set(toolkit_include "^[ \t]*#[ \t]*include[ \t]*[<\"](glib|gio|gobject|gmodule|gtk|gdk|gdk-pixbuf|webkit[0-9a-z.-]*|webkitdom|jsc|JavaScriptCore|libsoup[0-9.-]*|cairo|pango|enchant)[./-]")

file(READ "${FILE_LIST}" files)
set(failures "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
        if(NOT line MATCHES "${toolkit_include}")
            continue()
        endif()
        cmake_path(GET file STEM LAST_ONLY stem)
        if(LAYER STREQUAL "pure")
            list(APPEND failures "${file}: ${line} (${LIBRARY} is pure)")
        elseif(NOT stem MATCHES "_(gtk|gio|glib)$")
            list(APPEND failures "${file}: ${line} (a file that includes the toolkit needs a _gtk, _gio or _glib suffix)")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "The layer rule is broken (docs/ARCHITECTURE.md, \"Layers\"):\n  ${text}")
endif()
file(WRITE "${STAMP}" "")
