# Hardening for every build of every target, the shell and its tests alike:
# the same set Debian's dpkg-buildflags gives with hardening=+all, so a
# developer's build, the test run and the package behave alike.
#
# A packager's own flags come first: when CMAKE_CXX_FLAGS (from the CXXFLAGS
# environment, as dpkg-buildflags exports it) already chooses a
# _FORTIFY_SOURCE level, that choice stands and this file adds none.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

# Position-independent executables, linked with -pie.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)

foreach(flag IN ITEMS -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "ZELVANI_HAS${flag}" result)
    check_cxx_compiler_flag(${flag} ${result})
    if(${result})
        add_compile_options(${flag})
    endif()
endforeach()

# Full RELRO: relocations read-only after start-up, all symbols bound at once.
add_link_options(LINKER:-z,relro LINKER:-z,now)

# Fortified libc calls. They need the optimiser (a Debug build at -O0 gets
# none, and glibc warns if asked), and they stay out of sanitizer builds,
# whose interceptors replace the same functions. Level 3 where the compiler
# can size objects at run time.
if(NOT ZELVANI_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    check_cxx_source_compiles("
        #include <cstddef>
        int main(int argc, char**) { char b[8]; return static_cast<int>(__builtin_dynamic_object_size(b + argc, 0)); }"
        ZELVANI_HAS_DYNAMIC_OBJECT_SIZE)
    if(ZELVANI_HAS_DYNAMIC_OBJECT_SIZE)
        set(zelvani_fortify_level 3)
    else()
        set(zelvani_fortify_level 2)
    endif()
    # -U first: a toolchain that already defines a level by default would
    # otherwise warn about the redefinition.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${zelvani_fortify_level}>")
endif()
