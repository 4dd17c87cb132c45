// RDF/XML text through the parser and the RDF/XML row sink.

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "rdf/rdfxml_parser.h"
#include "rdf/rdfxml_sink.h"
#include "rdf/triple_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivanta;
    static TTripleTable* triples = new TTripleTable;
    triples->Clear();
    TNameValueList prefixes;
    TDistinctList classes;
    TXmlRowSink sink(*triples, classes, prefixes);
    TRdfXmlParser parser(sink);
    parser.SetBase("http://example.org/base/doc");
    triples->BeginBatch();
    try {
        parser.OpenText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.rdf");
        while (parser.ReadDescription()) {
            sink.EndDescription();
        }
    } catch (const std::runtime_error&) {
        // A reader that cannot start fails the load; faults inside the
        // document are reported to the sink instead.
    }
    triples->CommitBatch();
    return 0;
}
