// Included before every C++ file of the fuzzing build (clang with g++'s
// standard library). libstdc++ 12 offers <expected> only when the compiler
// announces __cpp_concepts >= 202002L (conditionally trivial special members).
// clang 16 implements that feature but still announces 201907L, so the value
// is raised while <expected> alone is read, and the compiler's own value is
// restored for every other line.
#pragma once

#if defined(__clang__) && defined(__cplusplus) && __cplusplus > 202002L && __cpp_concepts < 202002L
#pragma push_macro("__cpp_concepts")
#undef __cpp_concepts
#define __cpp_concepts 202002L
#include <expected>
#pragma pop_macro("__cpp_concepts")
#endif
