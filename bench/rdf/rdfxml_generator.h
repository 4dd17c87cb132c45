#pragma once

#include <cstdint>
#include <string>

// Writes a deterministic RDF/XML file of about the given number of
// statements in the shapes published data has: typed nodes with relative
// IRIs under xml:base, language and typed literals, escapes and non-ASCII
// text, rdf:resource and rdf:nodeID links, nested descriptions, property
// attributes, and now and then rdf:parseType Resource, Collection and
// Literal. Returns the exact number of statements written.
namespace trivanta::bench {

std::int64_t GenerateRdfXml(const std::string& path, std::int64_t statements);

// A generated file under $TMPDIR (or /tmp), made once and then reused.
std::string GeneratedRdfXmlFile(std::int64_t statements);

}  // namespace trivanta::bench
