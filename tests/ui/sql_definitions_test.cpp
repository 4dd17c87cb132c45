/*
 * Checks SQL definition substitution in TDefinedValuesParser and ResolveDefinitions. A
 * parameterized suite puts each case's text after a fixed DEFINE line and compares the substituted
 * result. Plain tests cover which lines count as DEFINE statements, the order and de-duplication
 * of prompts for undefined names, and that a cancelled prompt ends resolution.
 */
#include "ui/sql_definitions.h"

#include <gtest/gtest.h>

namespace trivanta {
namespace {

// Name becomes the gtest case name through the lambda at the end of the suite instantiation, so it
// must be a valid identifier.
struct TDefinitionCase {
    const char* Name;
    const char* Text;
    const char* Expected;
};

class DefinitionsApplied : public ::testing::TestWithParam<TDefinitionCase> {};

// Definitions a=1, ab=2, tbl=orders come from the text's own DEFINE line.
TEST_P(DefinitionsApplied, ReplaceWholeNamesInCodeOnly) {
    const std::string text = std::string("DEFINE a = 1 ab=2 tbl = orders\n") + GetParam().Text;
    TDefinedValuesParser parser;
    parser.ParseDefinitions(text);
    // ApplyDefinitions drops the DEFINE line's text but keeps its line break, so every expected
    // string is the case's Expected with a leading newline.
    EXPECT_EQ(parser.ApplyDefinitions(text), std::string("\n") + GetParam().Expected);
}

// Only code is substituted: string literals (including doubled quotes), line and block comments
// and bracketed names keep their text. Names match whole and the longest wins, so "&&ab" gives 2
// rather than 1 followed by b, and "&&abc" matches neither name and stays as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefinitionsApplied,
    ::testing::Values(
        TDefinitionCase{"table_name", "select * from &&tbl", "select * from orders"},
        TDefinitionCase{"longest_name_wins", "&&a &&ab", "1 2"},
        TDefinitionCase{"no_prefix_match", "&&abc", "&&abc"},
        TDefinitionCase{"single_ampersand", "where x = &a", "where x = 1"},
        TDefinitionCase{"literal_untouched", "select 'R&&D', &&a", "select 'R&&D', 1"},
        TDefinitionCase{"escaped_quote_literal", "select 'it''s &&a'", "select 'it''s &&a'"},
        TDefinitionCase{"line_comment", "select 1 -- &&a\n, &&a", "select 1 -- &&a\n, 1"},
        TDefinitionCase{"block_comment", "/* &&a */ &&a", "/* &&a */ 1"},
        TDefinitionCase{"bracketed_name", "select [&&a] from t", "select [&&a] from t"},
        TDefinitionCase{"bitwise_and", "select 5&3", "select 5&3"},
        TDefinitionCase{"define_inside_line_is_code", "select 'x' as DEFINE_y, &&a",
                        "select 'x' as DEFINE_y, 1"}),
    [](const auto& info) { return std::string(info.param.Name); });

// DEFINE counts only as a statement at a line's start, after blanks and in any case. Inside a
// literal it defines nothing, and a double-quoted value is stored without its quotes or the
// trailing semicolon.
TEST(Definitions, DefineIsAStatementNotAnyLineHoldingIt) {
    TDefinedValuesParser parser;
    parser.ParseDefinitions("select 'DEFINE x=1' from t\n  define y = \"two words\";\n");
    EXPECT_FALSE(parser.Definitions().Contains("x"));
    EXPECT_EQ(parser.Definitions().Value("y"), "two words");
    // The define line is removed, but the value ParseDefinitions stored is what gets substituted,
    // so y gives "two words" and not 2.
    EXPECT_EQ(parser.ApplyDefinitions("  define y = 2\nselect &&y"), "\nselect two words");
}

// Each undefined name is asked for once, in order of first use: b and then a. The second &&b
// reuses "bv", and '&c' inside a literal is never asked.
TEST(Definitions, UndefinedNamesAreAskedOnceInOrder) {
    std::vector<std::string> asked;
    const auto result =
        ResolveDefinitions("select &&b, &a, &&b, '&c' from t", [&](const std::string& name) {
            asked.push_back(name);
            return std::optional<std::string>(name + "v");
        });
    EXPECT_EQ(asked, (std::vector<std::string>{"b", "a"}));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "select bv, av, bv, '&c' from t");
}

// A nullopt answer ends the run at the first name: q is never asked and the result is empty.
TEST(Definitions, CancelAbortsTheRun) {
    int asked = 0;
    const auto result =
        ResolveDefinitions("select * from t where a like &p and b = &q", [&](const std::string&) {
            ++asked;
            return std::optional<std::string>();
        });
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace trivanta
