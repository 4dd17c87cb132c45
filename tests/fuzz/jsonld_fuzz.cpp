// JSON-LD files through the reader choice, the readers with their cleaning
// retry, and the tree walk into `t_spo`.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "rdf/json_doc_cache.h"
#include "rdf/jsonld_loader.h"
#include "rdf/triple_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivanta;
    static const std::string path = [] {
        char name[] = "/tmp/trivanta-fuzz-XXXXXX";
        const int handle = ::mkstemp(name);
        ::close(handle);
        return std::string(name);
    }();
    static TTripleTable* triples = new TTripleTable;
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    triples->Clear();
    TNameValueList prefixes;
    TDistinctList classes;
    TJsonLdRowSink sink(*triples);
    TJsonLdWalker walker(sink, &prefixes, &classes);
    triples->BeginBatch();
    try {
        std::unique_ptr<TJsonObjectReader> reader = TJsonFormatDetector::CreateReader(path);
        reader->Read();
        walker.WalkAll(*reader);
    } catch (const std::runtime_error&) {
        // Malformed JSON and values that have no text fail with a message.
    }
    triples->CommitBatch();
    return 0;
}
