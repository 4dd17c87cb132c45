#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "rdf/statement.h"

// The one table of RDF syntaxes: name, file extensions, loader and parser.
// The file structure, the wizard and the command line all read it.
namespace trivanta {

class TRdfLoader;

struct TRdfSyntax {
    std::string_view Name;
    std::string_view Extensions;  // ";"-separated, lower case, without dots
    // Null where the syntax is known but not read.
    std::unique_ptr<TRdfLoader> (*CreateLoader)();
    // Parses a whole file into a sink; the statement count. Relative IRIs
    // resolve against the base where the syntax has them. Null as above.
    std::int64_t (*Parse)(const std::string& file_name, std::string_view base,
                          TStatementSink& sink);
};

std::span<const TRdfSyntax> RdfSyntaxes();
// nullptr when the name is not in the table.
const TRdfSyntax* FindRdfSyntax(std::string_view name);
// The syntax that claims a file extension (".ttl" or "ttl", in any case);
// nullptr when none does.
const TRdfSyntax* FindRdfSyntaxOfExtension(std::string_view extension);
// The syntax name by the file's extension; unknown extensions are "xml".
std::string SyntaxOfFile(std::string_view file_name);
// Fails with "Not supported RDF format" when the syntax has no loader.
std::unique_ptr<TRdfLoader> CreateRdfLoader(std::string_view syntax);

}  // namespace trivanta
