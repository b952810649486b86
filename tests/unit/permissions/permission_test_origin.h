#pragma once

namespace zelvani::permissions::fixtures {

// The web app's origin, as the questions and the answers file name it.
inline constexpr const char* app_origin = "https://zelvani.example";

} // namespace zelvani::permissions::fixtures
