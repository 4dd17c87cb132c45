/*
 * Counts skipped statements per pass and routes them to a thread-local current log that
 * TParseErrorScope sets and restores. TRdfLoader keeps the targets given by Attach and helps with
 * prefix expansion and count estimates.
 */
#include "rdf/rdf_loader.h"

#include <cmath>

namespace trivanta {
namespace {

thread_local TParseErrorLog* CurrentParseErrorLog = nullptr;

}  // namespace

void TParseErrorLog::Add(const TParseError& error) {
    ++FCount;
    if (FTexts.size() < kKeptTexts) {
        FTexts.push_back(error.ToString());
    }
}

void TParseErrorLog::NewPass() {
    FCount = 0;
    FTexts.clear();
    ++FPass;
}

// Scopes stack on this pointer: each saves the previous log and restores it, so scopes must end in
// reverse order of creation.
TParseErrorScope::TParseErrorScope(TParseErrorLog& log) : FPrevious(CurrentParseErrorLog) {
    CurrentParseErrorLog = &log;
}

TParseErrorScope::~TParseErrorScope() {
    CurrentParseErrorLog = FPrevious;
}

bool TParseErrorScope::Report(const TParseError& error) {
    if (CurrentParseErrorLog == nullptr) {
        return false;
    }
    CurrentParseErrorLog->Add(error);
    return true;
}

// Only pointers are kept, so prefixes, classes and triples must outlive the loader or be attached
// again.
void TRdfLoader::Attach(std::string file_name, TNameValueList& prefixes, TDistinctList& class_types,
                        TTripleTable& triples, bool load_all) {
    FFileName = std::move(file_name);
    FPrefixes = &prefixes;
    FClassTypes = &class_types;
    FTriples = &triples;
    FLoadAll = load_all;
}

std::string TRdfLoader::ExpandPrefix(std::string_view text) const {
    return FPrefixes != nullptr ? trivanta::ExpandPrefix(text, *FPrefixes) : std::string(text);
}

// E.g. 5000 statements in the first 1000000 bytes of a 20000000-byte file give llround(5000 /
// 1000000 * 20000000) = 100000.
std::int64_t TRdfLoader::Scaled(std::int64_t count, std::int64_t part, std::int64_t whole) {
    return part <= 0 ? 0
                     : std::llround(static_cast<double>(count) / static_cast<double>(part) *
                                    static_cast<double>(whole));
}

}  // namespace trivanta
