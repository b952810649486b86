#pragma once

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelvani::url::test {

// Loads one of the web-platform-tests files from the test data folder the
// harness names in ZELVANI_TEST_DATA.
inline nlohmann::json load_wpt(const std::string& name) {
    const char* root = std::getenv("ZELVANI_TEST_DATA");
    if (root == nullptr) {
        throw std::runtime_error("ZELVANI_TEST_DATA is not set");
    }
    const std::string path = std::string(root) + "/wpt/" + name;
    std::ifstream stream(path);
    if (!stream) {
        throw std::runtime_error("cannot open " + path);
    }
    return nlohmann::json::parse(stream);
}

// Makes the tallies visible both in the XML report and on the console.
inline void report_counts(const std::string& table, int passed, int skipped, int failed) {
    ::testing::Test::RecordProperty(table + "_passed", passed);
    ::testing::Test::RecordProperty(table + "_skipped", skipped);
    ::testing::Test::RecordProperty(table + "_failed", failed);
    std::printf("[ counts   ] %s: %d passed, %d skipped, %d failed\n", table.c_str(), passed, skipped, failed);
}

}  // namespace zelvani::url::test
