#pragma once

#include "origins/origin.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <vector>

namespace zelvani::origins::testing {

// The origins of a list as connect would write it, named by their
// serialisations; a name that is no origin fails the test that wrote it.
inline std::vector<Origin> named_origins(std::initializer_list<std::string_view> names)
{
    std::vector<Origin> list;
    for (const auto name : names) {
        auto origin = Origin::parse(name);
        EXPECT_TRUE(origin) << name;
        if (origin)
            list.push_back(*origin);
    }
    return list;
}

// One origin named by its serialisation (another, if it names none, so the
// failed test still runs to its end).
inline Origin named_origin(std::string_view name)
{
    const auto list = named_origins({ name });
    return list.empty() ? *Origin::parse("https://unnamed.invalid") : list.front();
}

} // namespace zelvani::origins::testing
