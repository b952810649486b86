# The layer rule, kept by the build (docs/ARCHITECTURE.md, "Layers", and
# docs/layers.md).
#
# Every library of src/ is listed here once, as pure or glue. A pure library
# neither includes nor links GLib, GTK or WebKit; glue libraries may, and
# every file that includes them carries a glue suffix (_gtk, _gio, _glib).
# Libraries point one way: each may link libraries of its own folder and of
# the folders before it in ZELVANI_FOLDER_ORDER, never of a later one, and a
# pure library never links a glue one.
#
# Each library sees only the headers of the libraries it links: it exports
# its own headers from a folder of its own in the build tree
# (include/<library>/<folder>/<header>, links to the sources), never the
# whole of src/, so including a header of a library you do not link fails to
# compile.

set(ZELVANI_PURE_LIBRARIES
    zelvani_support zelvani_url zelvani_origins zelvani_config zelvani_authority zelvani_content zelvani_opener
    zelvani_bridge zelvani_connect zelvani_server_check zelvani_notification zelvani_download zelvani_navigation
    zelvani_permissions zelvani_appearance zelvani_windows zelvani_app zelvani_startup)
set(ZELVANI_GLUE_LIBRARIES
    zelvani_support_glib zelvani_support_webkit zelvani_content_gtk zelvani_opener_glib zelvani_bridge_gtk
    zelvani_notification_gio zelvani_download_gtk zelvani_navigation_gtk zelvani_permissions_gtk
    zelvani_appearance_gtk zelvani_windows_gtk zelvani_app_gtk zelvani_startup_gtk)
# Lower layers first.
set(ZELVANI_FOLDER_ORDER
    support url origins config content opener bridge connect notification download navigation permissions appearance
    windows app startup)
# What a pure library must not link, directly or through another library.
set(ZELVANI_TOOLKIT_TARGETS PkgConfig::GLIB PkgConfig::GTK3 PkgConfig::GTK3_UNIX_PRINT PkgConfig::WEBKIT
    PkgConfig::GDK_PIXBUF PkgConfig::ENCHANT)

set(ZELVANI_HEADER_STAGE "${PROJECT_BINARY_DIR}/include")
# Headers that left a library leave its folder too.
file(REMOVE_RECURSE "${ZELVANI_HEADER_STAGE}")

# zelvani_headers(<library> <glob>...)
# Exports the headers of the current folder that match the globs (relative to
# it) as <library>'s own, and gives <library> and everything that links it that
# folder as include path. A pure library never takes a glue-suffixed header.
function(zelvani_headers library)
    file(GLOB headers CONFIGURE_DEPENDS LIST_DIRECTORIES false ${ARGN})
    if(library IN_LIST ZELVANI_PURE_LIBRARIES)
        list(FILTER headers EXCLUDE REGEX "_(gtk|gio|glib)\\.h$")
    endif()
    set(stage "${ZELVANI_HEADER_STAGE}/${library}")
    foreach(header IN LISTS headers)
        cmake_path(RELATIVE_PATH header BASE_DIRECTORY "${PROJECT_SOURCE_DIR}/src" OUTPUT_VARIABLE relative)
        cmake_path(GET relative PARENT_PATH folder)
        file(MAKE_DIRECTORY "${stage}/${folder}")
        file(CREATE_LINK "${header}" "${stage}/${relative}" SYMBOLIC)
    endforeach()
    target_include_directories(${library} PUBLIC "${stage}")
    set_property(TARGET ${library} APPEND PROPERTY ZELVANI_HEADERS ${headers})
endfunction()

# The libraries `library` links, directly or through others, as a list of
# "name|path" entries (the path being the chain that brought it in).
function(_zelvani_link_closure library out)
    set(seen "")
    set(result "")
    set(queue "${library}|${library}")
    while(queue)
        list(POP_FRONT queue entry)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 name)
        list(GET parts 1 chain)
        if(name IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${name}")
        list(APPEND result "${name}|${chain}")
        if(NOT TARGET "${name}")
            continue()
        endif()
        set(links "")
        if(name STREQUAL library)
            get_target_property(direct ${name} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${name} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(link MATCHES "^\\$<")
                continue()
            endif()
            list(APPEND queue "${link}|${chain} -> ${link}")
        endforeach()
    endwhile()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(_zelvani_folder_of library out)
    get_target_property(dir ${library} SOURCE_DIR)
    cmake_path(GET dir FILENAME folder)
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Checks the link graph now, and the includes of every listed library at each
# build (a library builds only after its check passed). Call once, after
# every library of src/ exists.
function(zelvani_check_layers)
    set(failures "")
    set(all ${ZELVANI_PURE_LIBRARIES} ${ZELVANI_GLUE_LIBRARIES})
    foreach(folder IN LISTS ZELVANI_FOLDER_ORDER)
        get_directory_property(targets DIRECTORY "${PROJECT_SOURCE_DIR}/src/${folder}" BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type MATCHES "LIBRARY$" AND NOT target IN_LIST all)
                list(APPEND failures "${target} is in neither ZELVANI_PURE_LIBRARIES nor ZELVANI_GLUE_LIBRARIES")
            endif()
        endforeach()
    endforeach()

    set(staged "")
    foreach(library IN LISTS all)
        if(NOT TARGET ${library})
            list(APPEND failures "${library} is listed but does not exist")
            continue()
        endif()
        _zelvani_folder_of(${library} folder)
        list(FIND ZELVANI_FOLDER_ORDER "${folder}" rank)
        _zelvani_link_closure(${library} closure)
        foreach(entry IN LISTS closure)
            string(REPLACE "|" ";" parts "${entry}")
            list(GET parts 0 linked)
            list(GET parts 1 chain)
            if(library IN_LIST ZELVANI_PURE_LIBRARIES
               AND (linked IN_LIST ZELVANI_TOOLKIT_TARGETS OR linked IN_LIST ZELVANI_GLUE_LIBRARIES))
                list(APPEND failures "${library} is pure but links ${linked} (${chain})")
            endif()
            if(linked IN_LIST all AND NOT linked STREQUAL library)
                _zelvani_folder_of(${linked} linked_folder)
                list(FIND ZELVANI_FOLDER_ORDER "${linked_folder}" linked_rank)
                if(linked_rank GREATER rank)
                    list(APPEND failures "${library} (${folder}/) links upwards to ${linked} (${linked_folder}/): ${chain}")
                endif()
            endif()
        endforeach()

        # The files to scan at build time: the library's sources and headers,
        # not the generated ones.
        get_target_property(sources ${library} SOURCES)
        get_target_property(source_dir ${library} SOURCE_DIR)
        get_target_property(headers ${library} ZELVANI_HEADERS)
        if(NOT headers)
            set(headers "")
        endif()
        list(APPEND staged ${headers})
        set(files "")
        foreach(file IN LISTS sources headers)
            cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${source_dir}" NORMALIZE)
            cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${file}" NORMALIZE in_source)
            cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${file}" NORMALIZE in_build)
            if(in_source AND NOT in_build)
                list(APPEND files "${file}")
            endif()
        endforeach()
        if(library IN_LIST ZELVANI_PURE_LIBRARIES)
            set(layer pure)
        else()
            set(layer glue)
        endif()
        set(stamp "${PROJECT_BINARY_DIR}/layers/${library}.checked")
        set(list_file "${PROJECT_BINARY_DIR}/layers/${library}.files")
        # Rewritten only when it changes, so a new configure alone reruns no check.
        set(old_files "")
        if(EXISTS "${list_file}")
            file(READ "${list_file}" old_files)
        endif()
        if(NOT old_files STREQUAL files)
            file(WRITE "${list_file}" "${files}")
        endif()
        add_custom_command(
            OUTPUT "${stamp}"
            COMMAND ${CMAKE_COMMAND} -DLIBRARY=${library} -DLAYER=${layer} -DFILE_LIST=${list_file}
                    -DSTAMP=${stamp} -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
            DEPENDS ${files} "${list_file}" "${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
            COMMENT "Checking the includes of ${library} (${layer})"
            VERBATIM)
        add_custom_target(${library}_layer_check DEPENDS "${stamp}")
        add_dependencies(${library} ${library}_layer_check)
    endforeach()

    # Every header of src/ belongs to exactly one library.
    file(GLOB_RECURSE all_headers CONFIGURE_DEPENDS LIST_DIRECTORIES false "${PROJECT_SOURCE_DIR}/src/*.h")
    foreach(header IN LISTS all_headers)
        set(count 0)
        foreach(entry IN LISTS staged)
            if(entry STREQUAL header)
                math(EXPR count "${count} + 1")
            endif()
        endforeach()
        if(NOT count EQUAL 1)
            list(APPEND failures "${header} is exported by ${count} libraries, not one (zelvani_headers)")
        endif()
    endforeach()

    if(failures)
        list(JOIN failures "\n  " text)
        message(FATAL_ERROR "The layer rule is broken (cmake/Layers.cmake):\n  ${text}")
    endif()
endfunction()
