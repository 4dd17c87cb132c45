#include "ui/wizard_url_name.h"

#include "platform/files.h"
#include "platform/strings.h"
#include "rdf/rdf_syntax.h"

namespace trivanta {
namespace {

// The last segment of the URL's path; empty for a bare host.
std::string_view LastPathSegment(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        url = url.substr(scheme + 3);
        if (url.find('/') == std::string_view::npos) {
            return {};
        }
    }
    const std::size_t slash = url.rfind('/');
    return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

}  // namespace

std::string ProposeSaveToName(std::string_view url, const std::string& data_folder,
                              std::string_view source_type) {
    const std::string segment(LastPathSegment(url));
    std::string extension = ExtractFileExt(segment);
    std::string base = ChangeFileExt(segment, "");
    if (base.find_first_not_of('.') == std::string::npos) {
        base = "a";
    }
    // Only an extension that one of the syntax loaders reads is kept.
    const TRdfSyntax* syntax = FindRdfSyntaxOfExtension(extension);
    if (syntax == nullptr || syntax->CreateLoader == nullptr) {
        extension = "." + LowerCase(source_type);
    }
    return IncludeTrailingPathDelimiter(data_folder) + base + extension;
}

}  // namespace trivanta
