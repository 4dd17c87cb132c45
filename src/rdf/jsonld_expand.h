#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rdf/jsonld_context.h"

// Expansion: a JSON-LD value made context free, every property an absolute
// IRI, every value in its expanded object form.
namespace trivanta {

bool IsValueObject(const TJson& value);
bool IsListObject(const TJson& value);
bool IsGraphObject(const TJson& value);
// The value itself when it is an array, else an array of it (none for null).
TJson AsArray(TJson value);
// An object whose only member is `key`.
TJson SingleMemberObject(const char* key, TJson value);

class TJsonLdExpander {
  public:
    explicit TJsonLdExpander(TContextProcessor& processor) : FProcessor(processor) {}

    // A whole document (or one element of a streamed one): always an array.
    TJson ExpandDocument(const TContextPtr& active, const TJson& element,
                         const std::string& base_url, const std::string& active_property = {});

    // An empty active property stands for none.
    TJson Expand(const TContextPtr& active, const std::string& active_property,
                 const TJson& element, const std::string& base_url, bool from_map = false);

  private:
    // What one node object's expansion carries through its members and nests.
    struct TFrame {
        TContextPtr Active;
        TContextPtr TypeScoped;
        std::string ActiveProperty;
        std::string BaseUrl;
        std::optional<std::string> InputType;
        TJson Result = TJson::MakeObject();
    };

    TJson ExpandArray(const TContextPtr& active, const std::string& active_property,
                      const TJson& element, const std::string& base_url, bool from_map);
    TJson ExpandObject(const TContextPtr& active, const std::string& active_property,
                       const TJson& element, const std::string& base_url, bool from_map);
    TContextPtr ApplyTypeScopedContexts(const TContextPtr& active, const TJson& element,
                                        std::optional<std::string>& input_type);
    void ExpandMembers(TFrame& frame, const TJson& element);
    void ExpandNested(TFrame& frame, const std::string& nest, const TJson& nested);
    void ExpandKeyword(TFrame& frame, const std::string& key, const std::string& keyword,
                       const TJson& value, std::vector<std::string>& nests);
    void ExpandReverse(TFrame& frame, const TJson& value);
    void ExpandProperty(TFrame& frame, const std::string& key, const std::string& property,
                        const TJson& value);
    TJson ExpandLanguageMap(const TActiveContext& active, const TTermDefinition& term,
                            const TJson& value);
    TJson ExpandIndexMap(const TContextPtr& active, const std::string& key,
                         const TTermDefinition& term, const TJson& value,
                         const std::string& base_url);
    void AddIndex(const TActiveContext& active, const TTermDefinition& term,
                  const std::string& index, const std::string& expanded_index, TJson& item);
    TJson ExpandValue(const TActiveContext& active, const std::string& active_property,
                      const TJson& value);
    TJson FinishObject(TJson result, const std::string& active_property);
    std::string ExpandKey(const TActiveContext& active, const std::string& key) const;

    TContextProcessor& FProcessor;
};

}  // namespace trivanta
