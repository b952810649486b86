#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// The build tool against a known SHA-256 value ("abc", the standard's own
// test vector), so a wrong digest or encoding cannot hide behind a test that
// computes it the same wrong way.
TEST(EmbedAssets, HashesScriptsAsPolicySources)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("zelvani-embed-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "abc.js", std::ios::binary) << "abc";
    std::ofstream(dir / "abc.css", std::ios::binary) << "abc";
    const std::string command = std::string("'") + ZELVANI_EMBED_ASSETS + "' '" + (dir / "out.cpp").string()
        + "' /abc.js='" + (dir / "abc.js").string() + "' /abc.css='" + (dir / "abc.css").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream generated(dir / "out.cpp");
    const std::string text { std::istreambuf_iterator<char>(generated), {} };
    std::filesystem::remove_all(dir);

    const std::string abc_hash = "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='";
    const std::size_t first = text.find(abc_hash);
    EXPECT_NE(first, std::string::npos) << text;
    // Only the script is hashed, not the style sheet with the same bytes.
    EXPECT_EQ(text.find(abc_hash, first + 1), std::string::npos) << text;
}

} // namespace
