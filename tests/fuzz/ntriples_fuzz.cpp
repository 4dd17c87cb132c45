// N-Triples and N-Quads lines through the parser and both row sinks; the
// first byte chooses the grammar.

#include <cstdint>
#include <string_view>

#include "rdf/ntriples_parser.h"
#include "rdf/row_sinks.h"
#include "rdf/triple_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivanta;
    static TTripleTable* triples = new TTripleTable;
    static TDistinctList* classes = new TDistinctList;
    static TNtRowSink* nt_sink = new TNtRowSink(*triples, *classes);
    static TNqRowSink* nq_sink = new TNqRowSink(*triples, *classes);
    // Malformed lines are the point here; their warnings would drown the run.
    struct TQuietSink : TStatementSink {
        TStatementSink* Rows = nullptr;
        void AddStatement(const TStatement& statement) override { Rows->AddStatement(statement); }
        void AddError(const TParseError& /*error*/) override {}
    } sink;
    const bool quads = size > 0 && data[0] % 2 == 1;
    sink.Rows = quads ? static_cast<TStatementSink*>(nq_sink) : nt_sink;
    TNTriplesParser parser(quads);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    triples->Clear();
    classes->Clear();
    triples->BeginBatch();
    for (std::int64_t line_no = 1; !text.empty(); ++line_no) {
        const std::size_t end = text.find_first_of("\r\n");
        parser.ParseLine(text.substr(0, end), line_no, sink);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    triples->CommitBatch();
    return 0;
}
