// rdfcat: parses an RDF file with the program's parser for its syntax and
// prints the statements as canonical N-Triples or N-Quads. A developer's and
// the tests' tool; it is not installed.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "rdf/jsonld_processor.h"
#include "rdf/ntriples_writer.h"
#include "rdf/rdf_syntax.h"

namespace {

// Sends log lines to standard error; it is constructed with the Warn level.
class TStderrAppender : public trivanta::TLogAppender {
  public:
    TStderrAppender() : TLogAppender(trivanta::TLogLevel::Warn) {}
    void Append(std::string_view line) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
};

int Usage() {
    std::fputs(
        "Usage: rdfcat [--syntax NAME] [--base IRI] FILE\n"
        "Prints the statements of FILE as canonical N-Triples (N-Quads when a statement\n"
        "has a graph). The syntax follows the extension unless --syntax names it.\n"
        "Relative IRIs of Turtle and RDF/XML resolve against --base IRI.\n"
        "Malformed statements are reported on standard error and skipped; the exit\n"
        "code is 1 when there were any.\n",
        stderr);
    // Exit code 2 marks a usage error, apart from exit code 1 for skipped statements.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string syntax_name;
    std::string base;
    std::string file_name;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        // An option without its value, any other argument starting with a dash, or a second file
        // name ends in the usage text. A trailing "--base", for example, falls to the usage
        // branch.
        if (argument == "--syntax" && index + 1 < argc) {
            syntax_name = argv[++index];
        } else if (argument == "--base" && index + 1 < argc) {
            base = argv[++index];
        } else if (argument == "--help" || argument.starts_with("-") || !file_name.empty()) {
            return Usage();
        } else {
            file_name = argument;
        }
    }
    if (file_name.empty()) {
        return Usage();
    }
    // The appender lives on this stack frame, so both exits below remove it from the global log
    // before it goes out of scope.
    TStderrAppender appender;
    trivanta::GlobalLog().AddAppender(&appender);
    try {
        if (syntax_name.empty()) {
            // Without --syntax the extension decides, with RDF/XML for unknown extensions.
            syntax_name = trivanta::SyntaxOfFile(file_name);
        }
        const trivanta::TRdfSyntax* syntax = trivanta::FindRdfSyntax(syntax_name);
        // Syntaxes listed in the table without a parser are refused in the same way as unknown
        // names.
        if (syntax == nullptr || syntax->Parse == nullptr) {
            throw std::runtime_error("Not supported RDF format");
        }
        trivanta::TNTriplesWriter writer(stdout);
        // JSON-LD goes through the processor, not the tree walk.
        if (syntax->Name == "jsonld") {
            trivanta::ParseJsonLdProcessorFile(file_name, base, writer);
        } else {
            syntax->Parse(file_name, base, writer);
        }
        writer.Flush();
        trivanta::GlobalLog().RemoveAppender(&appender);
        // The writer counts malformed statements; any of them makes the exit code 1, after the
        // output has been flushed.
        return writer.Errors() > 0 ? 1 : 0;
    } catch (const std::exception& error) {
        trivanta::GlobalLog().RemoveAppender(&appender);
        std::fprintf(stderr, "rdfcat: %s\n", error.what());
        return 2;
    }
}
