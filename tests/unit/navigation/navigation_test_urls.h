#pragma once

#include "../origins/named_origins.h"
#include "origins/allowed.h"
#include "url/url.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zelvani::navigation::testing {

inline url::Url parsed(std::string_view text)
{
    auto url = url::Url::parse(text);
    EXPECT_TRUE(url) << text;
    return url ? *url : *url::Url::parse("about:blank");
}

// What window `main` may show after connecting to a server whose sign-in
// lives on another origin.
inline void connect_with_issuer(origins::Allowed& allowed)
{
    allowed.replace(origins::testing::named_origins({ "https://app.example", "https://login.example" }));
}

} // namespace zelvani::navigation::testing
