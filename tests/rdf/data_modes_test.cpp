/*
 * Tests how TRdfFileStruct presents loaded RDF as rows. SPO mode gives subject, predicate and
 * object columns plus a graph column for N-Quads; relational mode gives one row per subject of a
 * chosen class, with columns named after predicates. The fixture writes each text to a temp file
 * and loads it, and Relational then sets the mode and the class, in that order. One test drives
 * TRelationalStrategy directly over a TTripleTable, filling collections the test owns.
 */
#include "rdf/data_modes.h"

#include <gtest/gtest.h>

#include "rdf/rdf_file_struct.h"
#include "rdf_test_util.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using Rows = std::vector<std::string>;
using Names = std::vector<std::string>;

const std::string kType = "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> ";

class DataModes : public ::testing::Test {
  protected:
    // The same TRdfFileStruct is reused, so a later load replaces the earlier data.
    TRdfFileStruct& Load(std::string_view name, std::string_view text) {
        FFile.LoadFile(FDir.Write(name, text));
        return FFile;
    }
    TRdfFileStruct& Relational(std::string_view name, std::string_view text,
                               std::string_view class_type) {
        Load(name, text);
        FFile.SetDataMode(kDataModeRelational);
        FFile.SetClassType(class_type);
        return FFile;
    }

    testing::TTempDir FDir;
    TRdfFileStruct FFile;
};

TEST_F(DataModes, SpoColumnsEndWithTheGraphForNQuadsOnly) {
    Load("a.nq", "<http://ex/s> <http://ex/p> \"v\" <http://ex/g> .\n");
    // The .nq file gets the graph_name column, which ends the column list.
    EXPECT_EQ(FFile.DisplayNames(), (Names{"subject", "predicate", "object", "graph_name"}));
    EXPECT_EQ(testing::QueryRows(FFile), (Rows{"http://ex/s|http://ex/p|v|http://ex/g"}));
    Load("a.nt", "<http://ex/s> <http://ex/p> \"v\" .\n");
    // The .nt file has no graph column.
    EXPECT_EQ(FFile.ColumnNames(), (Names{"subject", "predicate", "object"}));
    EXPECT_EQ(FFile.GetRecordCount(), 1);
}

// ann and bob are Persons and rex is a Dog; ann has two names and bob only an age.
const std::string kPeople = "<http://ex/ann> " + kType + "<http://ex/Person> .\n" +
                            "<http://ex/ann> <http://ex/name> \"Ann\" .\n" +
                            "<http://ex/ann> <http://ex/name> \"Annie\" .\n" + "<http://ex/bob> " +
                            kType + "<http://ex/Person> .\n" +
                            "<http://ex/bob> <http://ex/age> \"41\" .\n" + "<http://ex/rex> " +
                            kType + "<http://ex/Dog> .\n";

TEST_F(DataModes, RelationalGivesOneRowPerSubjectOfTheClass) {
    Relational("people.nt", kPeople, "http://ex/Person");
    // Display names are the local names of the predicates.
    EXPECT_EQ(FFile.DisplayNames(), (Names{"subject", "type", "name", "age"}));
    EXPECT_EQ(FFile.GetRecordCount(), 2);
    // Two values of one predicate are joined; a missing value is empty.
    EXPECT_EQ(testing::QueryRows(FFile), (Rows{"http://ex/ann|http://ex/Person|Ann,Annie|",
                                               "http://ex/bob|http://ex/Person||41"}));
    // The preview holds no more than the requested row count.
    FFile.GetPreviewRows(1);
    EXPECT_EQ(FFile.PreviewRows().size(), 1u);
}

TEST_F(DataModes, RelationalWithoutClassListsEverySubject) {
    Relational("people.nt", kPeople, "");
    // With no class, all three typed subjects, rex included, get rows.
    EXPECT_EQ(FFile.GetRecordCount(), 3);
}

TEST_F(DataModes, ClassWithoutSubjectsHasNoRows) {
    Relational("people.nt", kPeople, "http://ex/Cat");
    // No subject has the class Cat.
    EXPECT_EQ(FFile.GetRecordCount(), 0);
    EXPECT_TRUE(testing::QueryRows(FFile).empty());
}

TEST_F(DataModes, QuotesInTheClassAndPredicatesAreData) {
    TDistinctList classes;
    Names columns;
    TPreviewRows preview;
    TTripleTable triples;
    TSqlQuery query(triples.Database());
    // Single quotes in a value and in a predicate name must come through as data and not break the
    // query.
    triples.AddTriple("s", "name", "C'x", "", "");
    triples.AddTriple("s", "gro'up", "g", "", "");
    // The context binds the strategy to the class list, column names, preview rows, triple table
    // and query that it fills.
    TRelationalStrategy strategy(TDataModeContext{classes, columns, preview, triples, query});
    strategy.SetClassType("C'x");
    strategy.Prepare();
    EXPECT_EQ(columns, (Names{"subject", "name", "gro'up"}));
    EXPECT_EQ(strategy.GetRecordCount(), 1);
    strategy.LoadPreview(5);
    // The preview row keeps both quoted texts unchanged.
    EXPECT_EQ(preview, (TPreviewRows{{"s", "C'x", "g"}}));
}

TEST_F(DataModes, PredicateWithTwoDatatypesFillsTwoColumnsOfOneRow) {
    Relational("typed.nt",
               "<http://ex/a> <http://ex/label> \"plain\" .\n"
               "<http://ex/a> <http://ex/label> \"Hallo\"@de .\n"
               "<http://ex/a> <http://ex/label> \"7\"^^<http://ex/int> .\n",
               "");
    // Each datatype or language of one predicate gets its own column: the plain value "label", the
    // language tag a "_de" suffix, the other datatype a numbered suffix.
    EXPECT_EQ(FFile.DisplayNames(), (Names{"subject", "label", "label_de", "label_1"}));
    EXPECT_EQ(testing::QueryRows(FFile), (Rows{"http://ex/a|plain|Hallo|7"}));
}

TEST_F(DataModes, RecordCountIsTheRowsTheQueryYields) {
    // One value per graph: the row multiplies, and the count says so.
    Relational("graphs.nq",
               "<http://ex/a> <http://ex/p> \"1\" <http://ex/g1> .\n"
               "<http://ex/a> <http://ex/p> \"2\" <http://ex/g2> .\n",
               "");
    // Subject a has a value in two graphs, so the query yields two rows and the count matches
    // them.
    EXPECT_EQ(FFile.GetRecordCount(), 2);
    EXPECT_EQ(testing::QueryRows(FFile).size(), 2u);
}

TEST_F(DataModes, SameLocalNamesGetDistinctDisplayNames) {
    Relational("names.nq",
               "<http://ex/a> <http://one/name> \"1\" .\n"
               "<http://ex/a> <http://two/name> \"2\" .\n"
               "<http://ex/a> <http://three/name> \"3\" .\n",
               "");
    // Predicates sharing a local name get "_1" and "_2" in order of appearance.
    EXPECT_EQ(FFile.DisplayNames(), (Names{"subject", "name", "name_1", "name_2"}));
    EXPECT_EQ(testing::QueryRows(FFile), (Rows{"http://ex/a|1|2|3"}));
}

}  // namespace
}  // namespace trivanta
