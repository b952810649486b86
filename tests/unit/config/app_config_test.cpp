/*
 * Pins down what build_app_config returns: names and version, the security policy, the window icon
 * and the default server address. Each test builds its own configuration and shares nothing with
 * the others. Most expectations are literal values, so an intended change to the configuration
 * must be made here too.
 */
#include "config/app_config.h"

#include <gtest/gtest.h>

using zelvani::config::build_app_config;

TEST(AppConfig, IdentityAndPackageInformation)
{
    const auto config = build_app_config();
    EXPECT_EQ(config.product_name, "Zelvani");
    EXPECT_EQ(config.executable_name, "zelvani");
    // The one version of the project, as the build passes it on.
    EXPECT_EQ(config.version, ZELVANI_VERSION);
    EXPECT_EQ(config.identifier, "com.holtvenster.zelvani");
    EXPECT_EQ(config.package.name, "Zelvani");
    EXPECT_EQ(config.package.package_name, "zelvani-app");
    // Ties the version text to the parsed version in the package data, so the two cannot drift
    // apart.
    EXPECT_EQ(zelvani::config::parse_semantic_version(config.version), config.package.version);
    EXPECT_TRUE(config.windows.empty());
}

TEST(AppConfig, SecurityPolicyIsTheFixedText)
{
    const auto config = build_app_config();
    EXPECT_EQ(config.security.content_security_policy,
              "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
              "connect-src ipc: http://ipc.localhost");
    EXPECT_FALSE(config.security.freeze_prototype);
    EXPECT_TRUE(config.page_api_global);
}

TEST(AppConfig, WindowIconIsThirtyTwoSquareStraightRgba)
{
    const auto& icon = build_app_config().default_window_icon;
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    // 32 * 32 pixels of 4 bytes each. This stops the test before the indexing below could leave
    // the buffer.
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Transparent corner, opaque pitch green just inside the rounded edge.
    EXPECT_EQ(icon.rgba[3], 0);
    // Row 16, column 1: (16 * 32 + 1) * 4 = 2052, and the alpha byte is 3 further on.
    const std::size_t centre_left = (16 * 32 + 1) * 4;
    EXPECT_EQ(icon.rgba[centre_left + 3], 255);
}

TEST(AppConfig, DefaultServerIsAnHttpsOriginWithoutTrailingSlash)
{
    const auto config = build_app_config();
    EXPECT_TRUE(config.default_server_base.starts_with("https://"));
    EXPECT_FALSE(config.default_server_base.ends_with("/"));
}
