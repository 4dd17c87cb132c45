#pragma once

#include <memory>
#include <string>

struct _xmlDoc;

// Parsed RDF/XML documents, so that the wizard and the conversion parse a
// file once. Large files are streamed instead and never come here.
namespace trivanta {

// One parsed document; fails with libxml2's message when the file is not
// well-formed XML.
class TXmlDocument {
  public:
    explicit TXmlDocument(const std::string& file_name);
    ~TXmlDocument();
    TXmlDocument(const TXmlDocument&) = delete;
    TXmlDocument& operator=(const TXmlDocument&) = delete;

    _xmlDoc* Document() const { return FDocument; }

  private:
    _xmlDoc* FDocument = nullptr;
};

class TXmlDocCache {
  public:
    static std::shared_ptr<TXmlDocument> Get(const std::string& file_name);
    static void Clear();
};

}  // namespace trivanta
