/*
 * Checks the text form in which permission answers are kept, by parsing, writing and querying a
 * PermissionStore. A line holds an origin, a kind and an answer with one space between them. parse
 * gives either a store or an error text, so a test has to look at the result before using it.
 * Reading is strict: one damaged line turns down the whole text, and what serialise writes must
 * pass that same reading.
 */
#include "permission_test_origin.h"
#include "permissions/permission_store.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelvani::permissions;

namespace {

using fixtures::app_origin;

TEST(PermissionStore, ReadsAnswersAndSkipsCommentsAndBlankLines)
{
    const auto store = PermissionStore::parse(
        "# kept by Zelvani\n"
        "\n"
        "https://zelvani.example location allow\n"
        "https://zelvani.example camera deny\n"
        "http://127.0.0.1:8080 microphone allow\n"
        "https://zelvani.example location deny"); // a later line wins; no final newline
    // ASSERT ends the test on a failed parse, because the lines below reach through store-> and
    // need a value there.
    ASSERT_TRUE(store) << store.error();
    EXPECT_EQ(store->answer(app_origin, PermissionKind::Location), Answer::Deny);
    EXPECT_EQ(store->answer(app_origin, PermissionKind::Camera), Answer::Deny);
    // The microphone was allowed for the loopback origin only. No answer is nullopt, which callers
    // can tell from a stored Deny.
    EXPECT_EQ(store->answer(app_origin, PermissionKind::Microphone), std::nullopt);
    EXPECT_EQ(store->answer(app_origin, PermissionKind::Screen), std::nullopt);
    EXPECT_EQ(store->answer("http://127.0.0.1:8080", PermissionKind::Microphone), Answer::Allow);
    // Origins compare whole: another port or scheme is another origin.
    EXPECT_EQ(store->answer("http://127.0.0.1:8081", PermissionKind::Microphone), std::nullopt);
    EXPECT_EQ(store->answer("http://zelvani.example", PermissionKind::Camera), std::nullopt);
}

TEST(PermissionStore, EmptyTextHasNoAnswers)
{
    const auto store = PermissionStore::parse("");
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->empty());
}

TEST(PermissionStore, WriteThenReadGivesTheSameAnswers)
{
    PermissionStore store;
    store.remember(app_origin, PermissionKind::Screen, Answer::Allow);
    store.remember(app_origin, PermissionKind::Location, Answer::Deny);
    store.remember("http://[::1]:9000", PermissionKind::Camera, Answer::Allow);
    store.remember(app_origin, PermissionKind::Location, Answer::Allow); // the answer changed
    const std::string text = store.serialise();
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with "# ".
    EXPECT_EQ(text.rfind("# ", 0), 0U) << "the file says how to forget an answer";

    const auto back = PermissionStore::parse(text);
    ASSERT_TRUE(back) << back.error() << "\n" << text;
    // Comparing the whole texts also catches a line that is dropped or ordered differently on the
    // second writing, even where the single answers below still agree.
    EXPECT_EQ(back->serialise(), text);
    EXPECT_EQ(back->answer(app_origin, PermissionKind::Location), Answer::Allow);
    EXPECT_EQ(back->answer(app_origin, PermissionKind::Screen), Answer::Allow);
    EXPECT_EQ(back->answer("http://[::1]:9000", PermissionKind::Camera), Answer::Allow);
    EXPECT_EQ(back->answer(app_origin, PermissionKind::Camera), std::nullopt);
}

TEST(PermissionStore, AnyDamagedLineMakesTheWholeFileCountAsNoAnswers)
{
    const std::string good = "https://zelvani.example location allow\n";
    struct Case {
        const char* why;
        std::string line;
    };
    const Case cases[] = {
        { "two fields", "https://zelvani.example location" },
        { "four fields", "https://zelvani.example location allow now" },
        { "two spaces", "https://zelvani.example  location allow" },
        { "a path is no origin", "https://zelvani.example/app/ location allow" },
        { "a trailing slash is not the origin's form", "https://zelvani.example/ location allow" },
        { "upper case is not the origin's form", "https://Zelvani.example location allow" },
        { "a default port is not written", "https://zelvani.example:443 location allow" },
        { "an opaque origin", "data:text/plain,x location allow" },
        { "the start page never asks", "zelvani://localhost location allow" },
        { "no URL at all", "zelvani location allow" },
        { "an unknown kind", "https://zelvani.example notifications allow" },
        { "an unknown answer", "https://zelvani.example location yes" },
        { "a carriage return", "https://zelvani.example location allow\r" },
        { "a leading space", " https://zelvani.example location allow" },
        { "a NUL byte", std::string("https://zelvani.example location allow\0", 39) },
        { "cut off halfway", "https://zelvani.exa" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto store = PermissionStore::parse(good + c.line + "\n");
        ASSERT_FALSE(store);
        EXPECT_NE(store.error().find("line 2"), std::string::npos) << store.error();
    }
}

TEST(PermissionStore, AnOversizedFileIsDamaged)
{
    std::string text;
    // Stops just past the limit. Each line is a comment, which parse would otherwise skip, so the
    // size alone can be the reason for refusing the text.
    while (text.size() <= max_store_file_size)
        text += "# padding padding padding padding padding padding padding\n";
    EXPECT_FALSE(PermissionStore::parse(text));
}

} // namespace
