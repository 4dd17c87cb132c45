/*
 * Parses an RDF/XML file whole into a libxml2 document and hands it out through one cache shared
 * by the process. TXmlDocCache::Get gives the cache the file name and a factory that builds a
 * TXmlDocument. That constructor reads the file's bytes, parses them with the project's RDF/XML
 * options and throws a runtime_error naming the file and line when parsing fails. Clear empties
 * the cache.
 */
#include "rdf/xml_doc_cache.h"

#include <libxml/parser.h>

#include <limits>
#include <stdexcept>

#include "platform/files.h"
#include "rdf/file_cache.h"
#include "rdf/rdfxml_parser.h"
#include "rdf/rdfxml_tree.h"

namespace trivanta {
namespace {

// A function-local static, so the cache is built on first use and every Get and Clear share it.
TFileCache<TXmlDocument>& Cache() {
    static TFileCache<TXmlDocument> cache;
    return cache;
}

// Swallows every structured error libxml2 reports, so the message is taken from the context
// instead of being printed.
void SilentErrors(void*, xmlErrorPtr) {}

}  // namespace

TXmlDocument::TXmlDocument(const std::string& file_name) {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) {
        throw std::runtime_error("Out of memory parsing \"" + file_name + "\"");
    }
    // libxml2 takes a whole document's length as an int; a larger file is
    // streamed instead, never cut.
    if (GetFileSize(file_name) > std::numeric_limits<int>::max()) {
        // Nothing else owns the context yet, so it is freed before throwing.
        xmlFreeParserCtxt(context);
        throw std::runtime_error("\"" + file_name + "\" is too large to be parsed whole");
    }
    // Installed only for this parse; both exits below restore libxml2's default handler.
    xmlSetStructuredErrorFunc(nullptr, SilentErrors);
    const std::string bytes = ReadFileBytes(file_name);
    FDocument = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()),
                                  file_name.c_str(), nullptr, RdfXmlParseOptions());
    // The context's last error gives the text and line, e.g. "a.rdf:12: message"; the handler is
    // reset before throwing.
    if (FDocument == nullptr) {
        const rdfxml::TXmlFault fault =
            rdfxml::FaultOf(xmlCtxtGetLastError(context), "Cannot read the XML document");
        xmlFreeParserCtxt(context);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        throw std::runtime_error(file_name + ":" + std::to_string(fault.Line) + ": " +
                                 fault.Message);
    }
    // Freed on success too; the parsed tree belongs to FDocument and outlives the context.
    xmlFreeParserCtxt(context);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
}

// FDocument is never null here, since a failed parse throws out of the constructor.
TXmlDocument::~TXmlDocument() {
    xmlFreeDoc(FDocument);
}

std::shared_ptr<TXmlDocument> TXmlDocCache::Get(const std::string& file_name) {
    return Cache().Get(
        file_name, [](const std::string& name) { return std::make_shared<TXmlDocument>(name); });
}

void TXmlDocCache::Clear() {
    Cache().Clear();
}

}  // namespace trivanta
