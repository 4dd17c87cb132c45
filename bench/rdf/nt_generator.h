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

// Writes `subjects` subjects of four classes (http://example.org/ontology/C0
// to C3), each with `per_subject` statements: its type, then literals plain,
// with a language tag or a datatype, and links. Shuffled, the statements come
// in a random (but fixed) order, as in concatenated or re-sorted dumps;
// otherwise in subject order. Memory stays small either way.
void GenerateClassedNTriples(const std::string& path, std::int64_t subjects,
                             std::int64_t per_subject, bool shuffled);

// A classed file under $TMPDIR (or /tmp), made once and then reused.
std::string GeneratedClassedFile(std::int64_t subjects, std::int64_t per_subject, bool shuffled);

// The peak resident set of this process in bytes.
std::int64_t PeakMemoryBytes();

}  // namespace trivanta::bench
