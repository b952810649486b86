# Sourced, never run: exports the compiler and linker flags Debian builds
# packages with, so the test command's tree and the package's are one build.
# dpkg-buildflags maps the source tree to "." in debug information, from the
# folder it runs in: source this from the repository's root.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
# As debhelper does for CMake: the preprocessor flags go with the compiler's,
# since CMake reads only CFLAGS, CXXFLAGS and LDFLAGS from the environment.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
