/*
 * Tests the string helpers: strict integer parsing, splitting and joining, replacing every match,
 * comparing ignoring case, and trimming.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>

namespace trivanta {
namespace {

TEST(Strings, IntegersAreWholeDecimalTexts) {
    std::int64_t value = 0;
    // Surrounding spaces are allowed, but any other character around the digits is not.
    EXPECT_TRUE(TryStrToInt64(" 42 ", value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(TryStrToInt64("-7", value));
    EXPECT_EQ(value, -7);
    // Twenty nines overflow a 64-bit integer, so they fail instead of wrapping.
    for (const char* bad : {"", "12x", "1.5", "x", "99999999999999999999"}) {
        EXPECT_FALSE(TryStrToInt64(bad, value)) << bad;
    }
    // 3000000000 fits in 64 bits but not in a 32-bit int, so StrToInt raises.
    EXPECT_THROW(StrToInt("3000000000"), std::invalid_argument);
    try {
        StrToInt("x");
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "'x' is not a valid integer value");
    }
}

TEST(Strings, SplitJoinReplaceAndCase) {
    EXPECT_EQ(SplitText("a|b||c", "|"), (std::vector<std::string>{"a", "b", "", "c"}));
    // Splitting empty text gives one empty field, not an empty list.
    EXPECT_EQ(SplitText("", "|"), (std::vector<std::string>{""}));
    EXPECT_EQ(JoinText({"a", "b"}, ", "), "a, b");
    // Replaced text is not searched again, so each "a" becomes "aa" once.
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_TRUE(SameTextIgnoringCase("Load", "LOAD"));
    EXPECT_TRUE(ContainsTextIgnoringCase("mssql_Server", "SERVER"));
    EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
}

}  // namespace
}  // namespace trivanta
