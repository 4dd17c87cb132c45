#pragma once

#include <string>
#include <string_view>

// The file name the URL page proposes for a download, kept free of windows
// so it is tested without one.
namespace trivanta {

// The data folder, then the URL's last path segment without its query or
// fragment ("a" when that leaves nothing). A known RDF extension is kept,
// so that "data.ttl?x=1" is read as Turtle; any other name gets "." and the
// lower-cased source type instead ("rdf": read as RDF/XML).
std::string ProposeSaveToName(std::string_view url, const std::string& data_folder,
                              std::string_view source_type);

}  // namespace trivanta
