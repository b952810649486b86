# Run by CPack on its staging tree, after the install and before the package
# is made: drops the sections strip leaves in (the compiler's ident strings),
# as Debian's own packaging tools do.
find_program(zelvani_strip NAMES strip REQUIRED)
file(GLOB_RECURSE zelvani_staged_binaries
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/libexec/*")
foreach(binary IN LISTS zelvani_staged_binaries)
    execute_process(
        COMMAND ${zelvani_strip} --remove-section=.comment --remove-section=.note ${binary}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "could not strip ${binary}")
    endif()
endforeach()
