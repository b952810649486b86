#include "startup/instance_name.h"

#include <gtest/gtest.h>

#include <initializer_list>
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

TEST(InstanceAddress, ARecordReadsBackAsWritten)
{
    const InstanceAddress address { "0123456789abcdef0123456789ABCDEF", ":1.42" };
    EXPECT_EQ(format_instance_address(address), "0123456789abcdef0123456789ABCDEF :1.42\n");
    EXPECT_EQ(parse_instance_address(format_instance_address(address)), address);
    EXPECT_EQ(parse_instance_address("00000000000000000000000000000000 :a-b._c.9\n"),
              (InstanceAddress { "00000000000000000000000000000000", ":a-b._c.9" }));
}

TEST(InstanceAddress, AnythingElseInTheFileIsNoAddress)
{
    const std::string id = "0123456789abcdef0123456789abcdef";
    const std::string longest_name = ":1." + std::string(252, '7');
    ASSERT_EQ(longest_name.size(), 255u);
    EXPECT_TRUE(parse_instance_address(id + " " + longest_name + "\n"));
    for (const std::string& text : std::initializer_list<std::string> {
             std::string(),
             id + " :1.42",             // cut short
             id + " :1.42\n\n",         // more after the line
             id + "  :1.42\n",          // two spaces
             id + " :1.42 \n",          // a space after
             id + "\t:1.42\n",          // not a space
             id + " :1.42\r\n",         // a carriage return
             id.substr(1) + " :1.42\n", // an id too short
             id + "0 :1.42\n",          // and too long
             std::string("0123456789abcdef0123456789abcdeg :1.42\n"),
             id + " com.holtvenster.zelvani\n", // a well-known name, which anyone may take
             id + " :1\n",                      // one element
             id + " :1..42\n",                  // an empty element
             id + " :.1.42\n",
             id + " :1.42.\n",
             id + " :\n",
             id + " 1.42\n", // no colon
             id + " :1.4/2\n",
             id + " :1." + std::string(253, '7') + "\n", // 256 characters
             id + " :1.42\n" + std::string(600, 'x'),
             id
                 + std::string(" :1.4\0"
                               "2\n",
                               8),
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_instance_address(text));
    }
}
