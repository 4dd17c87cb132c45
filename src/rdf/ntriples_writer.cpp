/*
 * Renders RDF terms and statements as one-line N-Triples or N-Quads text appended to a string.
 * TNTriplesWriter is a statement sink that appends each statement to FText, hands the buffer to
 * its FILE stream in large blocks, and counts parse errors before passing them on to the base
 * sink.
 */
#include "rdf/ntriples_writer.h"

namespace trivanta {
namespace {

// The buffer goes to the stream once it holds at least this many bytes (1 MiB), so output is
// written in few large blocks; with no stream the buffer keeps growing.
constexpr std::size_t kFlushSize = 1 << 20;

// Escapes only what a quoted literal needs: quote, backslash, bytes below 0x20 and 0x7F. Every
// other byte, including each byte of a multi-byte UTF-8 sequence, is copied unchanged, and runs of
// plain bytes are appended in one call starting at plain_start.
void AppendEscapedLiteral(std::string& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t plain_start = 0;
    for (std::size_t pos = 0; pos < value.size(); ++pos) {
        const auto c = static_cast<unsigned char>(value[pos]);
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F) {
            continue;
        }
        out.append(value.substr(plain_start, pos - plain_start));
        plain_start = pos + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(value.substr(plain_start));
}

}  // namespace

void AppendCanonicalTerm(std::string& out, const TTerm& term) {
    switch (term.Kind) {
        case TTermKind::Iri:
            out.push_back('<');
            out.append(term.Value);
            out.push_back('>');
            break;
        case TTermKind::BlankNode:
            out.append(term.Value);
            break;
        case TTermKind::Literal:
            out.push_back('"');
            AppendEscapedLiteral(out, term.Value);
            out.push_back('"');
            // A language tag wins: a literal with both a tag and a datatype writes only the tag.
            if (!term.Language.empty()) {
                out.push_back('@');
                out.append(term.Language);
            } else if (!term.Datatype.empty()) {
                out += "^^<";
                out.append(term.Datatype);
                out.push_back('>');
            }
            break;
        case TTermKind::None:
            break;
    }
}

void AppendCanonicalStatement(std::string& out, const TStatement& statement) {
    AppendCanonicalTerm(out, statement.Subject);
    out.push_back(' ');
    AppendCanonicalTerm(out, statement.Predicate);
    out.push_back(' ');
    AppendCanonicalTerm(out, statement.Object);
    if (statement.Graph.Kind != TTermKind::None) {
        out.push_back(' ');
        AppendCanonicalTerm(out, statement.Graph);
    }
    out += " .\n";
}

void TNTriplesWriter::AddStatement(const TStatement& statement) {
    AppendCanonicalStatement(FText, statement);
    if (FStream != nullptr && FText.size() >= kFlushSize) {
        Flush();
    }
}

void TNTriplesWriter::AddError(const TParseError& error) {
    ++FErrors;
    TStatementSink::AddError(error);
}

void TNTriplesWriter::Flush() {
    if (FStream != nullptr && !FText.empty()) {
        std::fwrite(FText.data(), 1, FText.size(), FStream);
        FText.clear();
    }
}

}  // namespace trivanta
