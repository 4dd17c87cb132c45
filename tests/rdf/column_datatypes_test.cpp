#include "rdf/column_datatypes.h"

#include <gtest/gtest.h>

#include "rdf/data_modes.h"
#include "rdf/rdf_file_struct.h"
#include "support/test_support.h"
#include "values/xsd_values.h"

namespace trivanta {
namespace {

const std::string kXsd = std::string(kXsdNamespace);

// Builds one statement with a literal object, typed with an XSD datatype when one is given.
std::string Literal(std::string_view subject, std::string_view predicate, std::string_view value,
                    std::string_view datatype = {}) {
    std::string line = "<http://ex/" + std::string(subject) + "> <http://ex/" +
                       std::string(predicate) + "> \"" + std::string(value) + "\"";
    if (!datatype.empty()) {
        line += "^^<" + kXsd + std::string(datatype) + ">";
    }
    return line + " .\n";
}

std::string TypeOf(std::string_view subject) {
    return "<http://ex/" + std::string(subject) +
           "> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://ex/C> .\n";
}

class ColumnDatatypes : public ::testing::Test {
  protected:
    // Loads the text, switches to relational mode when asked, and checks there is exactly one
    // facts entry per column.
    std::vector<TColumnFacts> Facts(const std::string& text, bool relational) {
        FFile.LoadFile(FDir.Write("f.nt", text));
        if (relational) {
            FFile.SetDataMode(kDataModeRelational);
            FFile.SetClassType("http://ex/C");
        }
        const auto facts = ReadColumnFacts(FFile);
        EXPECT_TRUE(facts.has_value());
        EXPECT_EQ(facts->size(), FFile.ColumnNames().size());
        return facts.value_or(std::vector<TColumnFacts>{});
    }

    testing::TTempDir FDir;
    TRdfFileStruct FFile;
};

// The widths come from every value: a long value after thirty short ones
// still fits the column.
TEST_F(ColumnDatatypes, SpoWidthsCountEveryStatementInCodePoints) {
    std::string text;
    for (int row = 0; row < 30; ++row) {
        text += Literal("s", "p", "short");
    }
    text += Literal("s", "p", std::string(299, 'x') + "\\u00E9");
    const auto facts = Facts(text, false);
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[0].MaxLength, 11);  // http://ex/s
    EXPECT_EQ(facts[2].MaxLength, 300);
    // All 31 statements count as values, not just the first rows.
    EXPECT_EQ(facts[2].Values, 31);
    // A plain literal has no datatype.
    EXPECT_EQ(facts[2].Datatype, "");
}

TEST_F(ColumnDatatypes, SpoObjectsKeepADatatypeOnlyWhenAllShareIt) {
    const std::string typed = Literal("a", "p", "-12", "integer") +
                              Literal("b", "p", "4000000000", "integer") +
                              Literal("c", "p", "+007", "integer");
    auto facts = Facts(typed, false);
    EXPECT_EQ(facts[2].Datatype, kXsd + "integer");
    EXPECT_EQ(facts[2].MinInteger, -12);
    // 4000000000 is beyond 32 bits and is kept whole as a 64-bit value.
    EXPECT_EQ(facts[2].MaxInteger, 4000000000);
    // WholeDigits counts the ten digits of 4000000000.
    EXPECT_EQ(facts[2].WholeDigits, 10);
    facts = Facts(typed + Literal("d", "p", "x"), false);
    // One untyped value drops the shared datatype.
    EXPECT_EQ(facts[2].Datatype, "");
}

TEST_F(ColumnDatatypes, RelationalColumnsByPredicateAndDatatype) {
    std::string text = TypeOf("a") + TypeOf("b");
    text +=
        Literal("a", "price", "12.50", "decimal") + Literal("b", "price", "-1234.125", "decimal");
    text += Literal("a", "born", "2021-03-05", "date");
    text += Literal("a", "tag", "red") + Literal("a", "tag", "green");
    text += Literal("b", "tag", "blue");
    const auto facts = Facts(text, true);
    const std::vector<std::string>& columns = FFile.ColumnNames();
    const auto at = [&](std::string_view predicate) {
        for (std::size_t column = 0; column < columns.size(); ++column) {
            if (columns[column].ends_with(predicate)) {
                return facts.at(column);
            }
        }
        ADD_FAILURE() << "no column " << predicate;
        return TColumnFacts{};
    };
    EXPECT_EQ(at("price").Datatype, kXsd + "decimal");
    // "-1234.125" has four whole digits and three after the point, more than "12.50", so the
    // maxima are 4 and 3.
    EXPECT_EQ(at("price").WholeDigits, 4);
    EXPECT_EQ(at("price").Scale, 3);
    EXPECT_FALSE(at("price").Joined);
    EXPECT_EQ(at("born").Datatype, kXsd + "date");
    // "red,green" is one value of the row.
    EXPECT_TRUE(at("tag").Joined);
    // The joined "red,green" has nine code points, longer than "blue".
    EXPECT_EQ(at("tag").MaxLength, 9);
    EXPECT_EQ(facts[0].MaxLength, 11);  // the subject column
}

}  // namespace
}  // namespace trivanta
