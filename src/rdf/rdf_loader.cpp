#include "rdf/rdf_loader.h"

namespace trivanta {

void TRdfLoader::Attach(std::string file_name, TNameValueList& prefixes, TDistinctList& class_types,
                        TTripleTable& triples, bool load_all) {
    FFileName = std::move(file_name);
    FPrefixes = &prefixes;
    FClassTypes = &class_types;
    FTriples = &triples;
    FLoadAll = load_all;
}

std::string TRdfLoader::ExpandPrefix(std::string_view text) const {
    return FPrefixes != nullptr ? trivanta::ExpandPrefix(text, *FPrefixes) : std::string(text);
}

}  // namespace trivanta
