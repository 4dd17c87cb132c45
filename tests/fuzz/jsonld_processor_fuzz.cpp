// Arbitrary bytes through the JSON-LD processor: JSON reading, contexts
// (remote ones refused), expansion and statements.

#include <cstdint>
#include <string_view>

#include "rdf/jsonld_processor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivanta;
    TCountingSink sink;
    TJsonLdProcessorOptions options;
    options.Base = "http://example.org/base/doc";
    try {
        JsonLdTextToRdf(std::string_view(reinterpret_cast<const char*>(data), size), options, sink);
    } catch (const TJsonLdError&) {
        // A document the algorithms refuse fails with its error code.
    } catch (const TJsonSyntaxError&) {
        // So does malformed JSON.
    }
    return 0;
}
