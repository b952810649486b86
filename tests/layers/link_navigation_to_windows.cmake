# Read right after project(): once src/windows/ has been read, navigation's
# glue library links the windows' one, a folder above it.
function(add_subdirectory source)
    _add_subdirectory(${ARGV})
    if(source STREQUAL "src/windows")
        target_link_libraries(zelvani_navigation_gtk PUBLIC zelvani_windows_gtk)
    endif()
endfunction()
