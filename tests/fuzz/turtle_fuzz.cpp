// Turtle and N3 text through the parser and the Turtle row sink.

#include <cstdint>
#include <string>

#include "rdf/triple_table.h"
#include "rdf/turtle_parser.h"
#include "rdf/turtle_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivanta;
    // One table is kept across inputs and cleared for each one; prefixes, classes, sink and parser
    // are new per input.
    static TTripleTable* triples = new TTripleTable;
    triples->Clear();
    TNameValueList prefixes;
    TDistinctList classes;
    TTurtleRowSink sink(*triples, classes, prefixes);
    // The low bit of the first byte sets the parser's second argument.
    TTurtleParser parser(sink, size > 0 && data[0] % 2 == 1);
    parser.SetBase("http://example.org/base/doc");
    parser.OpenText(std::string(reinterpret_cast<const char*>(data), size));
    triples->BeginBatch();
    // ReadAll runs inside the batch, which is committed once it returns.
    parser.ReadAll();
    triples->CommitBatch();
    return 0;
}
