/*
 * Tests the RDF file reader, its source options and an RDF session run end to end, each over small
 * N-Triples or N-Quads texts written into a temporary folder. ReadAll walks a reader the way the
 * record loop does: open, go to record 1, read each row, close. Later tests cover the reader's
 * other behaviour: record positioning, the file-name column, missing or empty files, bad-file
 * naming, logging, the shared file-structure cache, chunked reading of large files and skipped
 * statements. The options tests go through INI text: load, save, reload and compare. The last test
 * sends a session through the executor into a CSV file.
 */
#include <gtest/gtest.h>

#include "convert/convert_session.h"
#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/log.h"
#include "rdf/file_reader.h"
#include "rdf/rdf_file_struct.h"
#include "rdf/rdf_source_options.h"
#include "reader_test_support.h"
#include "support/test_support.h"
#include "values/table_struct.h"

namespace trivanta {
namespace {

using Rows = std::vector<std::string>;
using Names = std::vector<std::string>;

// The trailing space lets the object be appended directly after the predicate.
const std::string kType = "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> ";
// Four statements about two Person subjects. Ann has only a name and Bob only an age, so each
// relational row leaves one cell empty.
const std::string kPeopleNt = "<http://ex/ann> " + kType + "<http://ex/#Person> .\n" +
                              "<http://ex/ann> <http://ex/name> \"Ann\" .\n" + "<http://ex/bob> " +
                              kType + "<http://ex/#Person> .\n" +
                              "<http://ex/bob> <http://ex/age> \"41\" .\n";
const std::string kPeopleNq = "<http://ex/ann> " + kType + "<http://ex/#Person> <http://ex/g> .\n" +
                              "<http://ex/ann> <http://ex/name> \"Ann\" <http://ex/g> .\n";

// Every row the reader yields, values joined by "|", walked as the record
// loop walks it.
Rows ReadAll(TDataReader& reader) {
    Rows rows;
    reader.Open();
    // Records are numbered from 1, and GotoIndex throws outside 1..total. The guard skips it when
    // the total is zero or unknown. In the unknown case, the chunked test shows the reader already
    // stands on record 1 after Open.
    if (!reader.IsTotalRowsUnknown() && reader.GetTotalRows() > 0) {
        reader.GotoIndex(1);
    }
    // The current row is read before Next, so HasNext reports whether the cursor stands on a row.
    // After the last row, Next makes it false.
    for (; reader.HasNext(); reader.Next()) {
        std::string row;
        for (int column = 0; column < reader.GetColumnCount(); ++column) {
            row += (column == 0 ? "" : "|") + reader.GetValue(column);
        }
        rows.push_back(row);
    }
    reader.Close();
    return rows;
}

// The mode test calls this after ReadAll has closed the reader, so column names must stay
// available after Close.
Names ColumnNames(TDataReader& reader) {
    Names names;
    for (int column = 0; column < reader.GetColumnCount(); ++column) {
        names.push_back(reader.GetColumnName(column));
    }
    return names;
}

// File's extension picks the syntax. Class is only used by the Relational cases. Columns and
// Expected are compared with ColumnNames and ReadAll.
struct ModeCase {
    std::string Name;
    std::string File;
    std::string Text;
    std::string Mode;
    std::string Class;
    Names Columns;
    Rows Expected;
};

class RdfReaderModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RdfReaderModes, YieldsTheRowsOfTheDataMode) {
    const ModeCase& param = GetParam();
    testing::TTempDir dir;
    TRdfReader reader;
    reader.SetFileName(dir.Write(param.File, param.Text));
    reader.DataMode = param.Mode;
    reader.ClassType = param.Class;
    // ReadAll runs first, so the column names and total checked below are those left after Close.
    EXPECT_EQ(ReadAll(reader), param.Expected);
    EXPECT_EQ(ColumnNames(reader), param.Columns);
    EXPECT_FALSE(reader.IsTotalRowsUnknown());
    // For these small files the total is known and equals the number of rows ReadAll walked.
    EXPECT_EQ(reader.GetTotalRows(), static_cast<std::int64_t>(param.Expected.size()));
    EXPECT_TRUE(reader.HasFieldNames());
}

// In Relational mode there is one row per subject of the class, with columns subject, type and
// then the class's predicates. N-Quads adds a graph_name column and shows predicates as full IRIs.
INSTANTIATE_TEST_SUITE_P(
    Files, RdfReaderModes,
    ::testing::Values(
        ModeCase{"NTriplesSpo", "p.nt", kPeopleNt, "S-P-O", "",
                 Names{"subject", "predicate", "object"},
                 // N-Triples keeps predicates as local names.
                 Rows{"http://ex/ann|type|http://ex/#Person", "http://ex/ann|name|Ann",
                      "http://ex/bob|type|http://ex/#Person", "http://ex/bob|age|41"}},
        ModeCase{
            "NTriplesRelational", "p.nt", kPeopleNt, "Relational", "http://ex/#Person",
            Names{"subject", "type", "name", "age"},
            Rows{"http://ex/ann|http://ex/#Person|Ann|", "http://ex/bob|http://ex/#Person||41"}},
        ModeCase{"NQuadsSpo", "q.nq", kPeopleNq, "S-P-O", "",
                 Names{"subject", "predicate", "object", "graph_name"},
                 Rows{"http://ex/ann|http://www.w3.org/1999/02/22-rdf-syntax-ns#type|http://ex/"
                      "#Person|http://ex/g",
                      "http://ex/ann|http://ex/name|Ann|http://ex/g"}},
        ModeCase{"NQuadsRelational", "q.nq", kPeopleNq, "Relational", "http://ex/#Person",
                 Names{"subject", "type", "name"}, Rows{"http://ex/ann|http://ex/#Person|Ann"}},
        // A mode the wizard never stores reads statements.
        ModeCase{"UnknownModeReadsStatements", "q.nq", kPeopleNq, "", "",
                 Names{"subject", "predicate", "object", "graph_name"},
                 Rows{"http://ex/ann|http://www.w3.org/1999/02/22-rdf-syntax-ns#type|http://ex/"
                      "#Person|http://ex/g",
                      "http://ex/ann|http://ex/name|Ann|http://ex/g"}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.Name; });

// GotoIndex may move backwards as well as forwards. Both 0 and one past the total are rejected
// with the same message.
TEST(RdfReader, GotoIndexStaysWithinTheKnownTotal) {
    testing::TTempDir dir;
    TRdfReader reader;
    reader.SetFileName(dir.Write("p.nt", kPeopleNt));
    reader.Open();
    // Record 4 is Bob's age statement, and column 2 is the object, hence "41".
    reader.GotoIndex(4);
    EXPECT_EQ(reader.GetRecNo(), 4);
    EXPECT_EQ(reader.GetValue(2), "41");
    // Next from the last record leaves no current row.
    reader.Next();
    EXPECT_FALSE(reader.HasNext());
    reader.GotoIndex(2);
    EXPECT_EQ(reader.GetValue(2), "Ann");
    // Each bad index must throw. ADD_FAILURE only runs if GotoIndex returns normally.
    for (const std::int64_t bad : {std::int64_t{5}, std::int64_t{0}}) {
        try {
            reader.GotoIndex(bad);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(),
                      "Index out range. Index: " + std::to_string(bad) + ", Total: 4");
        }
    }
}

// AsColumn appends a "FileName" column. WithoutExt strips only the last extension, so
// "people.data.nt" shows as "people.data".
struct FileNameColumnCase {
    std::string Name;
    bool AsColumn;
    bool WithoutExt;
    Names Columns;
    std::string LastValue;
};

class RdfReaderFileNameColumn : public ::testing::TestWithParam<FileNameColumnCase> {};

TEST_P(RdfReaderFileNameColumn, AddsTheFileNameAsLastColumn) {
    testing::TTempDir dir;
    TRdfReader reader;
    reader.FileNameAsColumn = GetParam().AsColumn;
    reader.WithoutExt = GetParam().WithoutExt;
    reader.SetFileName(dir.Write("people.data.nt", kPeopleNt));
    reader.Open();
    EXPECT_EQ(ColumnNames(reader), GetParam().Columns);
    EXPECT_EQ(reader.GetValue(reader.GetColumnCount() - 1), GetParam().LastValue);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, RdfReaderFileNameColumn,
    ::testing::Values(
        FileNameColumnCase{"Off", false, false, Names{"subject", "predicate", "object"},
                           "http://ex/#Person"},
        FileNameColumnCase{"WithExtension", true, false,
                           Names{"subject", "predicate", "object", "FileName"}, "people.data.nt"},
        FileNameColumnCase{"WithoutExtension", true, true,
                           Names{"subject", "predicate", "object", "FileName"}, "people.data"}),
    [](const ::testing::TestParamInfo<FileNameColumnCase>& info) { return info.param.Name; });

// SetFileName checks the file at once, before Open. Each inner catch compares the message and
// rethrows, so EXPECT_THROW still sees the exception type.
TEST(RdfReader, MissingAndEmptyFilesFailWhenNamed) {
    testing::TTempDir dir;
    TRdfReader reader;
    const std::string missing = dir.File("none.nt");
    const std::string empty = dir.Write("empty.nt", "");
    EXPECT_THROW(
        {
            try {
                reader.SetFileName(missing);
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(error.what(), "Can not find file: " + missing);
                throw;
            }
        },
        std::runtime_error);
    EXPECT_THROW(
        {
            try {
                reader.SetFileName(empty);
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(error.what(), "The file is empty: " + empty);
                throw;
            }
        },
        std::runtime_error);
}

TEST(RdfReader, BadFileNameFollowsTheSourceExtension) {
    testing::TTempDir dir;
    // The bad file sits beside the source as stem plus "_bad". Its extension is .txt for .nt, .TXT
    // or no extension, and .csv for .txt, .xlsx or .xls. The lower-case .txt and upper-case .TXT
    // therefore give different results.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"data.nt", "data_bad.txt"},   {"data.txt", "data_bad.csv"}, {"data.TXT", "data_bad.txt"},
        {"data.xlsx", "data_bad.csv"}, {"data.xls", "data_bad.csv"}, {"noext", "noext_bad.txt"}};
    for (const auto& [source, bad] : cases) {
        TRdfReader reader;
        reader.SetFileName(dir.Write(source, kPeopleNt));
        EXPECT_EQ(reader.GetBadFileName(), dir.File(bad)) << source;
        // The description carries the full path with a "From File: " prefix.
        EXPECT_EQ(reader.GetSourceDesc(), "From File: " + dir.File(source));
    }
}

TEST(RdfReader, DescribesAFileOncePerProcess) {
    testing::TTempDir dir;
    const std::string path = dir.Write("once.nt", kPeopleNt);
    TMemoryLogAppender log;
    // The global log is handed the address of a local appender. It is removed below before the
    // appender goes out of scope.
    GlobalLog().AddAppender(&log);
    for (int pass = 0; pass < 2; ++pass) {
        TRdfReader reader;
        reader.SetFileName(path);
        // Two separate readers over the same path each read the whole file.
        ReadAll(reader);
    }
    GlobalLog().RemoveAppender(&log);
    const std::string text = log.GetText();
    const auto lines_at = text.find("\t4 lines");
    ASSERT_NE(lines_at, std::string::npos) << text;
    // The search restarts one character past the first hit, so a second "\t4 lines" would mean the
    // file was described twice.
    EXPECT_EQ(text.find("\t4 lines", lines_at + 1), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos);
}

// The reader holds its structure: the cache may drop it mid-read.
TEST(RdfReader, KeepsReadingAfterTheCacheDropsItsStructure) {
    testing::TTempDir dir;
    TRdfReader reader;
    reader.SetFileName(dir.Write("p.nt", kPeopleNt));
    reader.Open();
    reader.GotoIndex(1);
    // Clear runs after the reader is positioned, so the rows below can only come from the
    // structure the reader itself still holds.
    TRdfFileStructCache::Clear();
    Rows subjects;
    for (; reader.HasNext(); reader.Next()) {
        subjects.push_back(reader.GetValue(0));
    }
    // One subject per statement: two for Ann, then two for Bob.
    EXPECT_EQ(subjects, (Rows{"http://ex/ann", "http://ex/ann", "http://ex/bob", "http://ex/bob"}));
}

// Files above 20 MiB stream in chunks in S-P-O mode: the total is the
// loader's estimate, every statement still arrives, and a second pass starts
// from the top. Relational mode gathers the whole file and knows its total.
TEST(RdfReader, ChunkedFileStreamsEveryRowOnEveryPass) {
    testing::TTempDir dir;
    const std::string filler(2100, 'x');
    std::string text;
    constexpr int kStatements = 10100;
    for (int index = 0; index < kStatements; ++index) {
        text += "<http://ex/s" + std::to_string(index) + "> <http://ex/p> \"" + filler + "\" .\n";
    }
    // 20971520 is 20 MiB. Each line carries 2100 filler bytes, so 10100 lines come to about 21.6
    // MB, just above the chunking threshold.
    ASSERT_GT(text.size(), 20971520u);
    const std::string path = dir.Write("big.nt", text);
    // S-P-O runs twice so the second reader finds the file already described. Relational then
    // reads the same file in full.
    for (const std::string mode : {"S-P-O", "S-P-O", "Relational"}) {
        TRdfReader reader;
        reader.SetFileName(path);
        reader.DataMode = mode;
        reader.Open();
        EXPECT_EQ(reader.IsTotalRowsUnknown(), mode == "S-P-O") << mode;
        // No GotoIndex is made here. The reader must already stand on record 1 after Open in both
        // modes.
        EXPECT_EQ(reader.GetRecNo(), 1);
        EXPECT_EQ(reader.GetValue(0), "http://ex/s0") << mode;
        std::int64_t rows = 0;
        std::string last;
        for (; reader.HasNext(); reader.Next()) {
            ++rows;
            last = reader.GetValue(0);
        }
        // Counting starts on the row Open left current, so every statement is counted once.
        EXPECT_EQ(rows, kStatements) << mode;
        EXPECT_EQ(last, "http://ex/s" + std::to_string(kStatements - 1)) << mode;
        reader.Close();
    }
}

// Skipped statements reach every reader of the cached file once, whichever
// reader loaded it first, and the texts name file, line and column.
TEST(RdfReader, HandsOnTheSkippedStatementsOncePerReader) {
    testing::TTempDir dir;
    const std::string path =
        dir.Write("mixed.nt", kPeopleNt + "not rdf\n<http://ex/x> <http://ex/p> \"open .\n");
    for (int pass = 0; pass < 2; ++pass) {
        TRdfReader reader;
        reader.SetFileName(path);
        reader.Open();
        std::vector<std::string> texts;
        // Each new reader gets both skipped statements, even on the second pass when the file
        // structure may already be cached.
        EXPECT_EQ(reader.TakeSkippedStatements(texts), 2);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_TRUE(texts[0].starts_with(path + ":5:1: ")) << texts[0];
        EXPECT_TRUE(texts[1].starts_with(path + ":6:")) << texts[1];
        // A second call returns nothing, so each reader is handed the statements once.
        EXPECT_EQ(reader.TakeSkippedStatements(texts), 0);
        // Skipped lines do not count against the file while good statements remain.
        EXPECT_NO_THROW(reader.CheckSourceHasData());
        reader.Close();
    }
}

TEST(RdfReader, AFileWithoutStatementsIsNamedButAnEmptyClassIsNot) {
    testing::TTempDir dir;
    TRdfReader reader;
    // Only a comment and a blank line, so the file is not empty for SetFileName but holds no
    // statement.
    reader.SetFileName(dir.Write("comments.nt", "# nothing\n\n"));
    reader.Open();
    try {
        reader.CheckSourceHasData();
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "No RDF statements in file: " + dir.File("comments.nt"));
    }
    TRdfReader relational;
    relational.SetFileName(dir.Write("people.nt", kPeopleNt));
    relational.DataMode = "Relational";
    // No subject has this class. Opening succeeds with no rows, and that is not reported as
    // missing data.
    relational.ClassType = "http://ex/#Nobody";
    relational.Open();
    EXPECT_NO_THROW(relational.CheckSourceHasData());
}

// In a file read chunk by chunk, a statement skipped in a later chunk is
// handed on when the reader reaches that chunk, once on every pass.
TEST(RdfReader, ChunkedFileHandsOnLaterSkippedStatementsOnEveryPass) {
    testing::TTempDir dir;
    const std::string filler(2100, 'x');
    std::string text;
    constexpr int kStatements = 10100;
    for (int index = 0; index < kStatements; ++index) {
        // Index kStatements - 2 is 0-based, so the broken text is on line kStatements - 1, i.e.
        // 10099, which is what the error text must name.
        text += index == kStatements - 2 ? "broken line\n"
                                         : "<http://ex/s" + std::to_string(index) +
                                               "> <http://ex/p> \"" + filler + "\" .\n";
    }
    const std::string path = dir.Write("big.nt", text);
    for (int pass = 0; pass < 2; ++pass) {
        TRdfReader reader;
        reader.SetFileName(path);
        reader.Open();
        std::vector<std::string> texts;
        std::int64_t skipped = reader.TakeSkippedStatements(texts);
        EXPECT_EQ(skipped, 0) << "the first chunk is whole";
        for (; reader.HasNext(); reader.Next()) {
            // Skipped statements are collected while walking, as they are handed on when the
            // reader reaches their chunk.
            skipped += reader.TakeSkippedStatements(texts);
        }
        // A final call after the walk catches anything handed on at the end. Exactly one error
        // must arrive over the whole pass.
        skipped += reader.TakeSkippedStatements(texts);
        EXPECT_EQ(skipped, 1);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(texts[0].starts_with(path + ":" + std::to_string(kStatements - 1) + ":1: "))
            << texts[0];
        reader.Close();
    }
}

std::unique_ptr<TRdfSourceOptions> LoadOptions(const std::string& session_text) {
    // The INI object is given no file name. Its text is set directly and read from the "Load"
    // section.
    TIniFile file("");
    file.SetText(session_text);
    auto options = std::make_unique<TRdfSourceOptions>();
    options->LoadFromFile(file, "Load");
    return options;
}

// Each field is an expected getter result after loading Session.
struct KeysCase {
    std::string Name;
    std::string Session;
    std::string SourceFile;
    std::string DataMode;
    std::string ClassType;
    std::string DefaultTable;
    std::string SourceName;
};

class RdfSourceOptionsKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(RdfSourceOptionsKeys, LoadAndRoundTrip) {
    const KeysCase& param = GetParam();
    auto options = LoadOptions(param.Session);
    EXPECT_EQ(options->GetSourceFile(), param.SourceFile);
    EXPECT_EQ(options->DataMode, param.DataMode);
    EXPECT_EQ(options->GetClassType(), param.ClassType);
    EXPECT_EQ(options->GetDefaultTableName(), param.DefaultTable);
    EXPECT_EQ(options->GetSourceName(), param.SourceName);
    TIniFile saved("");
    options->SaveToFile(saved, "Load");
    // Saving always writes these seven keys in this order, whichever keys the loaded session had.
    EXPECT_EQ(saved.ReadSection("Load"),
              (Names{"Columns", "SelectedColumnNames", "MapColumns", "SourceFile", "SourceUrl",
                     "RdfDataMode", "RdfClassType"}));
    // Reloading the saved text must give equal options and the same source file.
    auto reloaded = LoadOptions(saved.GetText());
    EXPECT_TRUE(reloaded->IsEqual(*options));
    EXPECT_EQ(reloaded->GetSourceFile(), param.SourceFile);
}

// An empty SourceFile falls back to DataFile. The table name is the file name without its last
// extension ("old.v1"), or the part after '#' of a Relational class ("Person"). The source name
// appends the class only in Relational mode.
INSTANTIATE_TEST_SUITE_P(
    Sessions, RdfSourceOptionsKeys,
    ::testing::Values(
        KeysCase{"SourceFile", "[Load]\nSourceFile=/d/people.nt\nRdfDataMode=S-P-O\n",
                 "/d/people.nt", "S-P-O", "", "people", "/d/people.nt DataMode: S-P-O"},
        KeysCase{"OldDataFileKey", "[Load]\nSourceFile=\nDataFile=/d/old.v1.nt\n", "/d/old.v1.nt",
                 "", "", "old.v1", "/d/old.v1.nt DataMode: "},
        KeysCase{"RelationalClassNamesTheTable",
                 "[Load]\nSourceFile=/d/p.nt\nRdfDataMode=Relational\n"
                 "RdfClassType=http://ex/#Person\nColumns=1|3\nSelectedColumnNames=a|c\n",
                 "/d/p.nt", "Relational", "http://ex/#Person", "Person",
                 "/d/p.nt DataMode: Relational ClassType: http://ex/#Person"},
        KeysCase{"ClassIgnoredInSpoMode",
                 "[Load]\nSourceFile=/d/p.nt\nRdfDataMode=S-P-O\nRdfClassType=http://ex/#Person\n",
                 "/d/p.nt", "S-P-O", "http://ex/#Person", "p", "/d/p.nt DataMode: S-P-O"}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return info.param.Name; });

TEST(RdfSourceOptions, EqualityFollowsModeClassAndSource) {
    const std::string base =
        "[Load]\nSourceFile=/d/p.nt\nRdfDataMode=Relational\nRdfClassType=C1\n";
    auto options = LoadOptions(base);
    EXPECT_TRUE(options->IsEqual(*LoadOptions(base)));
    EXPECT_FALSE(options->IsEqual(*LoadOptions(ReplaceAll(base, "C1", "C2"))));
    EXPECT_FALSE(options->IsEqual(*LoadOptions(ReplaceAll(base, "p.nt", "q.nt"))));
    // A different column selection also makes options unequal.
    EXPECT_FALSE(options->IsEqual(*LoadOptions(base + "Columns=2\n")));
    // In S-P-O mode the class does not matter; in a folder set the file neither.
    const std::string spo = ReplaceAll(base, "Relational", "S-P-O");
    EXPECT_TRUE(LoadOptions(spo)->IsEqual(*LoadOptions(ReplaceAll(spo, "C1", "C2"))));
    auto in_set = LoadOptions(base);
    // With this set type the source file is left out of the comparison, so p.nt and q.nt compare
    // equal.
    in_set->SetType = "SetTypeNTo1";
    EXPECT_TRUE(in_set->IsEqual(*LoadOptions(ReplaceAll(base, "p.nt", "q.nt"))));
}

TEST(RdfSourceOptions, ParamsReachUrlAndFile) {
    TRdfSourceOptions options;
    options.SetSourceFile("/d/p.nt");
    // Parameter names match regardless of case. "URL" sets SourceUrl and "url" reads it back.
    options.SetParam("URL", "http://h/p.nt");
    EXPECT_EQ(options.SourceUrl, "http://h/p.nt");
    EXPECT_EQ(options.GetParam("url"), "http://h/p.nt");
    EXPECT_EQ(options.GetParam("datafile"), "/d/p.nt");
    // Setting datafile through SetParam leaves the source file unchanged, as the next check shows.
    options.SetParam("datafile", "/other.nt");
    EXPECT_EQ(options.GetParam("DataFile"), "/d/p.nt");
    EXPECT_EQ(options.GetParam("other"), "");
    // With a URL set, it becomes the source name. The item name is the last path part, "p.nt".
    EXPECT_EQ(options.GetSourceName(), "http://h/p.nt");
    EXPECT_EQ(options.GetItemName(), "p.nt");
}

TEST(RdfSourceOptions, PrepareConvertSamplesAndTypesTheColumns) {
    testing::TTempDir dir;
    TRdfSourceOptions options;
    options.SetSourceFile(dir.Write("p.nt", kPeopleNt));
    options.DataMode = "Relational";
    options.SetClassType("http://ex/#Person");
    options.SelectedIndexes = {"7"};  // a file source keeps even a stale selection
    // PrepareConvert reads the file: four relational columns and one sample row per Person.
    options.PrepareConvert();
    EXPECT_EQ(options.GetAllColumnNames(), (Names{"subject", "type", "name", "age"}));
    EXPECT_EQ(options.GetSampleRows().size(), 2u);
    EXPECT_EQ(options.SelectedIndexes, (Names{"7"}));
    // RefreshTableStruct selects every column by name. age is expected as an integer field and
    // name as a string.
    options.RefreshTableStruct();
    EXPECT_EQ(options.SelectedNames, (Names{"subject", "type", "name", "age"}));
    EXPECT_EQ(options.GetTableStruct().GetFieldType("age"), TFieldType::ftInteger);
    EXPECT_EQ(options.GetTableStruct().GetFieldType("name"), TFieldType::ftString);
}

TEST(RdfModelClasses, CreatedByTheirRegisteredNames) {
    // Registration must come before Create, which builds an object from its registered name.
    RegisterRdfModelClasses();
    EXPECT_EQ(TModelRegistry::Create("RdfSourceOptions")->ClassName(), "TRdfSourceOptions");
    EXPECT_EQ(TModelRegistry::Create("FolderChoiceOptions")->ClassName(), "TFolderChoiceOptions");
}

// A ".rif" session over an N-Triples file runs through the executor into a
// destination file, with the "FileName" column off and the run logged.
TEST(RdfSession, OneFileSessionRunsEndToEnd) {
    testing::TTempDir dir;
    dir.Write("people.nt", kPeopleNt);
    const std::string session_file =
        dir.Write("s.rif",
                  "[Load]\nConvertType=RdfToFile\nSourceType=Rdf\nDestType=File\n"
                  "SourceFile=" +
                      dir.File("people.nt") +
                      "\nRdfDataMode=Relational\nRdfClassType=http://ex/#Person\n"
                      "DestFile=" +
                      dir.File("out.csv") + "\nDestColumns=s|t|n|a\n");
    // The factory builds the session from the .rif file and gives the executor a log outputer
    // writing run.log.
    testing::TRdfTestSessionFactory factory;
    auto session = factory.CreateSessionFromFile(session_file);
    TConvertSessionExecutor executor;
    auto outputer = factory.CreateLogOutputer(session_file, dir.File("run.log"));
    executor.SetSession(session.get());
    executor.SetOutputer(outputer.get());
    ASSERT_TRUE(executor.Execute());
    EXPECT_TRUE(executor.AllItemsSucceeded());
    EXPECT_EQ(executor.TotalRecords(), 2);
    // The CSV quotes every field, ends lines with CRLF and writes a missing value as "". Only the
    // two Person subjects become records.
    EXPECT_EQ(ReadFileBytes(dir.File("out.csv")),
              "\"http://ex/ann\",\"http://ex/#Person\",\"Ann\",\"\"\r\n"
              "\"http://ex/bob\",\"http://ex/#Person\",\"\",\"41\"\r\n");
    EXPECT_NE(ReadFileBytes(dir.File("run.log")).find("Total Convert Records: 2"),
              std::string::npos);
    // With no skipped statements, no bad file named as in the bad-file-name test is created.
    EXPECT_FALSE(FileExists(dir.File("people_bad.txt")));
}

}  // namespace
}  // namespace trivanta
