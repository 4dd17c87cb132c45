#pragma once

#include <cstdint>
#include <string>

// Writes a deterministic N-Triples file of the given number of statements
// with the shapes real data has: IRIs, escapes, non-ASCII text, language
// tags, datatypes and blank nodes.
namespace trivanta::bench {

void GenerateNTriples(const std::string& path, std::int64_t statements);

// A generated file under $TMPDIR (or /tmp), made once and then reused.
std::string GeneratedFile(std::int64_t statements);

// The peak resident set of this process in bytes.
std::int64_t PeakMemoryBytes();

}  // namespace trivanta::bench
