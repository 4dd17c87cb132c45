#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "rdf/statement.h"

// A streaming parser of the W3C N-Triples and N-Quads grammars. Both are
// line-based: one statement per line, so the caller feeds lines as it reads
// them and the parser hands each statement to the sink at once.
namespace trivanta {

class TBlockTextReader;

enum class TLineResult { Blank, Statement, Malformed };

class TNTriplesParser {
  public:
    // Malformed lines before the first good one after which a file is taken
    // for something else (binary, UTF-16 without BOM, a web page).
    static constexpr std::int64_t kMaxLeadingErrors = 20;

    explicit TNTriplesParser(bool quads) : FQuads(quads) {}

    // A malformed line goes to the sink's AddError with its place.
    TLineResult ParseLine(std::string_view line, std::int64_t line_no, TStatementSink& sink);
    // Reads and parses the reader's next line; a line too long for the
    // reader is a malformed one.
    TLineResult ReadLine(TBlockTextReader& reader, TStatementSink& sink);
    void SetFileName(std::string file_name) { FFileName = std::move(file_name); }
    // True once kMaxLeadingErrors lines failed with no good one; the sink
    // was told that the file does not look like the syntax.
    bool GaveUp() const { return FGaveUp; }
    // For a read of the same input from its first line.
    void Restart();

  private:
    enum TSlot { kSubject, kPredicate, kObject, kDatatype, kGraph, kSlotCount };

    bool ReadStatement(TStatement& statement);
    bool ReadSubjectOrGraph(TTerm& term, TSlot slot);
    bool ReadObject(TTerm& term);
    bool ReadIriRef(TTerm& term, TSlot slot);
    bool ReadBlankNodeLabel(TTerm& term);
    bool ReadLiteral(TTerm& term);
    bool ReadLangTag(TTerm& term);
    bool ReadUChar(std::string& into);
    bool ReadEchar(std::string& into);
    void SkipBlanks();
    bool Fail(std::string_view expected);
    void Report(TParseError error, TStatementSink& sink);

    bool FQuads;
    std::string FFileName;
    std::string_view FLine;
    std::size_t FPos = 0;
    std::size_t FErrorPos = 0;
    std::string FExpected;
    std::array<std::string, kSlotCount> FScratch;
    std::int64_t FStatements = 0;
    std::int64_t FMalformed = 0;
    bool FGaveUp = false;
};

// Opens a line-based RDF file: UTF-8, unless a UTF-16 byte-order mark says
// the file was saved as UTF-16.
void OpenRdfLines(TBlockTextReader& reader, const std::string& file_name);

// Parses every line of an open reader; returns the number of statements.
std::int64_t ParseNTriplesLines(TBlockTextReader& reader, bool quads, TStatementSink& sink);

// Opens the file as UTF-8 and parses it whole.
std::int64_t ParseNTriplesFile(const std::string& file_name, TStatementSink& sink);
std::int64_t ParseNQuadsFile(const std::string& file_name, TStatementSink& sink);

}  // namespace trivanta
