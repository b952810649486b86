#include "startup/instance_name.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

using namespace zelvani::startup;

TEST(InstanceName, OneValidNamePerFolderUnderTheApplicationId)
{
    // Elements of letters, digits, "_" and "-", none starting with a digit,
    // at least two, at most 255 characters in all.
    const std::regex bus_name(R"([A-Za-z_-][A-Za-z0-9_-]*(\.[A-Za-z_-][A-Za-z0-9_-]*)+)");
    std::set<std::string> names;
    for (const char* folder : { "/home/a/.local/share/com.holtvenster.zelvani", "/home/a/other/com.holtvenster.zelvani",
                                "/home/b/.local/share/com.holtvenster.zelvani", "/", "" }) {
        SCOPED_TRACE(folder);
        const std::string name = instance_bus_name("com.holtvenster.zelvani", folder);
        EXPECT_TRUE(std::regex_match(name, bus_name)) << name;
        EXPECT_LE(name.size(), 255u);
        EXPECT_TRUE(name.starts_with("com.holtvenster.zelvani.")) << name;
        EXPECT_EQ(name, instance_bus_name("com.holtvenster.zelvani", folder)) << "the same folder, the same name";
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 5u);
}

TEST(InstanceName, EveryBuildNamesAFolderAlike)
{
    // The published FNV-1a 64-bit values of "" and "a": a copy of another
    // build (an upgrade while the old one runs) finds the same name.
    EXPECT_EQ(instance_bus_name("com.example.App", ""), "com.example.App.dcbf29ce484222325");
    EXPECT_EQ(instance_bus_name("com.example.App", "a"), "com.example.App.daf63dc4c8601ec8c");
}
