/*
 * TStatementBuffer copies each term's four strings into one text buffer as offset and length
 * spans, and rebuilds views from them when flushing to a sink. Parse errors go to a
 * TParseErrorScope when one reports them, else to the global log.
 */
#include "rdf/statement.h"

#include "platform/log.h"
#include "rdf/rdf_loader.h"

namespace trivanta {

std::string TParseError::ToString() const {
    return FileName + ":" + std::to_string(Line) + ":" + std::to_string(Column) + ": " + Expected;
}

void TStatementSink::AddError(const TParseError& error) {
    // When Report returns false, the error becomes a warning line instead.
    if (!TParseErrorScope::Report(error)) {
        GlobalLog().Warn(error.ToString());
    }
}

TStatementBuffer::TSpan TStatementBuffer::Store(std::string_view text) {
    // Spans are offsets rather than views because append may reallocate FText and move earlier
    // text.
    const TSpan span{static_cast<std::uint32_t>(FText.size()),
                     static_cast<std::uint32_t>(text.size())};
    FText.append(text);
    return span;
}

TStatementBuffer::TStoredTerm TStatementBuffer::Store(const TTerm& term) {
    TStoredTerm stored;
    stored.Kind = term.Kind;
    stored.Value = Store(term.Value);
    stored.Datatype = Store(term.Datatype);
    stored.Language = Store(term.Language);
    stored.Text = Store(term.Text);
    return stored;
}

TTerm TStatementBuffer::Load(const TStoredTerm& term) const {
    // These views stay valid only until FText changes; Flush clears it after all sink calls.
    const std::string_view text = FText;
    const auto view = [&](TSpan span) { return text.substr(span.Offset, span.Length); };
    return TTerm{term.Kind, view(term.Value), view(term.Datatype), view(term.Language),
                 view(term.Text)};
}

// Offsets are 32-bit: the parsers bound what one statement may hold far
// below 4 GiB.
void TStatementBuffer::Add(const TStatement& statement) {
    // Once overflowed, statements are dropped until Clear resets the flag.
    if (FOverflowed) {
        return;
    }
    FStatements.push_back(TStored{Store(statement.Subject), Store(statement.Predicate),
                                  Store(statement.Object), Store(statement.Graph)});
    // The size is checked after the append, so the text may pass kMaxText by one statement before
    // everything is dropped.
    if (FText.size() > kMaxText) {
        Clear();
        FOverflowed = true;
    }
}

std::int64_t TStatementBuffer::Flush(TStatementSink& sink) {
    for (const TStored& stored : FStatements) {
        sink.AddStatement(
            TStatement{Load(stored[0]), Load(stored[1]), Load(stored[2]), Load(stored[3])});
    }
    const auto count = static_cast<std::int64_t>(FStatements.size());
    Clear();
    return count;
}

void TStatementBuffer::Clear() {
    FText.clear();
    FStatements.clear();
    FOverflowed = false;
}

}  // namespace trivanta
