// The RDF/XML parser's own description trees: built from SAX events or
// copied from a parsed document, they must give the same statements, and
// XML literals must read as libxml2's exclusive canonical XML.

#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

#include "rdf/rdfxml_parser.h"

namespace trivanta {
namespace {

// Every term of every statement, kind, value, datatype, language and text.
class TTermSink : public TStatementSink {
  public:
    // Writes each term as kind number|value|datatype|language|text, three terms to a line, so
    // streamed and copied reads compare field by field.
    void AddStatement(const TStatement& statement) override {
        std::string line;
        for (const TTerm* term : {&statement.Subject, &statement.Predicate, &statement.Object}) {
            line += std::to_string(static_cast<int>(term->Kind)) + "|" + std::string(term->Value) +
                    "|" + std::string(term->Datatype) + "|" + std::string(term->Language) + "|" +
                    std::string(term->Text) + " ";
        }
        Lines.push_back(line);
        // Collects only objects whose datatype ends in "#XMLLiteral", keeping their value as the
        // literal text under test.
        if (statement.Object.Datatype.ends_with("#XMLLiteral")) {
            Literals.emplace_back(statement.Object.Value);
        }
    }
    // Keeps errors as ToString text so the two reading modes can be compared.
    void AddError(const TParseError& error) override { Errors.push_back(error.ToString()); }

    std::vector<std::string> Lines;
    std::vector<std::string> Literals;
    std::vector<std::string> Errors;
};

using TXmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Parses the text into one libxml2 tree with the parser's own options, under the name doc.rdf that
// the streamed read also uses. The unique_ptr frees the tree with xmlFreeDoc; a failed parse gives
// a null handle, which callers assert against.
TXmlDoc ParseWhole(const std::string& text) {
    return TXmlDoc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "doc.rdf", nullptr,
                                 RdfXmlParseOptions()),
                   xmlFreeDoc);
}

// The statements of a text streamed, or of a parsed document.
TTermSink Read(const std::string& text, xmlDoc* document = nullptr) {
    // The base is fixed so relative IRIs resolve alike in both modes. With a document, the parser
    // reads from that tree; otherwise it streams the text.
    TTermSink sink;
    TRdfXmlParser parser(sink);
    parser.SetBase("http://example.org/doc");
    if (document != nullptr) {
        parser.OpenDocument(document, "doc.rdf");
    } else {
        parser.OpenText(text, "doc.rdf");
    }
    parser.ReadAll();
    return sink;
}

// Searches depth first, a node's children before its later siblings, for the first element whose
// parseType is "Literal". xmlGetProp ignores namespaces, so it matches rdf:parseType; its returned
// copy is freed right after the comparison.
const xmlNode* FindLiteralElement(const xmlNode* node) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        xmlChar* parse_type = xmlGetProp(node, BAD_CAST "parseType");
        const bool literal = parse_type != nullptr && xmlStrEqual(parse_type, BAD_CAST "Literal");
        xmlFree(parse_type);
        if (literal) {
            return node;
        }
        if (const xmlNode* found = FindLiteralElement(node->children); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

// Starts at node's parent, so the node itself never counts; the property element is left out and
// only its content is kept.
bool IsStrictDescendant(const xmlNode* ancestor, const xmlNode* node) {
    for (const xmlNode* up = node != nullptr ? node->parent : nullptr; up != nullptr;
         up = up->parent) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

// Visibility callback for xmlC14NExecute, with property holding the literal's property element.
// Namespace and attribute nodes are judged by the element passed as parent; other nodes are judged
// by themselves. Returns 1 only for what lies strictly below the property.
int IsInsideLiteral(void* property, xmlNodePtr node, xmlNodePtr parent) {
    const bool owned =
        node != nullptr && (node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE);
    const xmlNode* owner = owned ? parent : node;
    return owner != nullptr && IsStrictDescendant(static_cast<const xmlNode*>(property), owner) ? 1
                                                                                                : 0;
}

// libxml2's exclusive canonical XML (with comments) of the element's content.
std::string LibxmlCanonicalContent(xmlDoc* document, const xmlNode* element) {
    // The buffer has no encoder, so it collects UTF-8. Mode is exclusive 1.0 with comments, and no
    // inclusive prefixes are given. On a negative result the text stays empty.
    xmlOutputBufferPtr buffer = xmlAllocOutputBuffer(nullptr);
    std::string text;
    if (xmlC14NExecute(document, IsInsideLiteral, const_cast<xmlNode*>(element),
                       XML_C14N_EXCLUSIVE_1_0, nullptr, 1, buffer) >= 0) {
        text.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buffer)),
                    xmlOutputBufferGetSize(buffer));
    }
    xmlOutputBufferClose(buffer);
    return text;
}

// The optional doctype goes between the declaration and rdf:RDF. The out prefix is declared on the
// document element, outside any literal, so literals must redeclare it where used.
std::string Document(const std::string& body, const std::string& doctype = {}) {
    return "<?xml version=\"1.0\"?>\n" + doctype +
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
           "xmlns:ex=\"http://ex/\" xmlns:out=\"http://outer/\">\n" +
           body + "\n</rdf:RDF>\n";
}

// Places content inside ex:p with parseType Literal, adds extra attributes to ex:p, and defines
// entity e containing markup.
std::string LiteralDocument(const std::string& content, const std::string& property_attributes) {
    return Document("<rdf:Description rdf:about=\"http://ex/s\"><ex:p rdf:parseType=\"Literal\"" +
                        property_attributes + ">" + content + "</ex:p></rdf:Description>",
                    "<!DOCTYPE rdf:RDF [<!ENTITY e \"<i>entity</i> text\">]>\n");
}

struct TLiteralCase {
    std::string Name;
    std::string Content;
    std::string PropertyAttributes;
    // Empty: what libxml2 writes. libxml2 takes a comment or instruction
    // that comes before or after the literal's first element for one
    // outside the document element and adds line breaks the canonical form
    // does not have there.
    std::string Expected;
};

class XmlLiteral : public ::testing::TestWithParam<TLiteralCase> {};

// Expected is libxml2's own canonical form unless the case supplies one. Both the streamed and the
// copied read must give exactly one literal equal to it; only the streamed read's errors are
// asserted.
TEST_P(XmlLiteral, IsLibxmlsExclusiveCanonicalForm) {
    const std::string text = LiteralDocument(GetParam().Content, GetParam().PropertyAttributes);
    const TXmlDoc document = ParseWhole(text);
    ASSERT_NE(document, nullptr);
    const xmlNode* element = FindLiteralElement(xmlDocGetRootElement(document.get()));
    ASSERT_NE(element, nullptr);
    const std::string expected = GetParam().Expected.empty()
                                     ? LibxmlCanonicalContent(document.get(), element)
                                     : GetParam().Expected;
    const TTermSink streamed = Read(text);
    const TTermSink copied = Read(text, document.get());
    ASSERT_TRUE(streamed.Errors.empty()) << streamed.Errors.front();
    EXPECT_EQ(streamed.Literals, std::vector<std::string>{expected});
    EXPECT_EQ(copied.Literals, std::vector<std::string>{expected});
}

// The CDATA case states its expected text: the section turns into escaped characters. In
// NamespacesFromOutside, "in" is declared on the property but never used inside the literal, while
// "out" is used.
INSTANTIATE_TEST_SUITE_P(
    Fragments, XmlLiteral,
    ::testing::Values(
        TLiteralCase{"PlainTextAndEscapes", "a &amp; b &lt; c &gt; d \"q\" &#13; end", "", {}},
        TLiteralCase{"DefaultNamespaceAndItsUndeclaration",
                     "<p xmlns=\"http://www.w3.org/1999/xhtml\">x<b>y</b><n xmlns=\"\">z</n></p>",
                     "",
                     {}},
        TLiteralCase{"NamespacesFromOutsideDeclaredWhereUsed",
                     "<out:a><out:b/><ex:c out:at=\"1\"/></out:a>",
                     " xmlns:in=\"http://in/\"",
                     {}},
        TLiteralCase{
            "PrefixRedeclaredBelow",
            "<out:a xmlns:q=\"http://q1/\"><q:b><q:c xmlns:q=\"http://q2/\"/></q:b></out:a>",
            "",
            {}},
        TLiteralCase{"AttributesSortedByNamespaceThenName",
                     "<e z=\"1\" out:b=\"2\" a=\"3\" ex:a=\"4\" xml:lang=\"en\" "
                     "v=\"tab&#9;nl&#10;cr&#13;&quot;&lt;&amp;&gt;\"/>",
                     "",
                     {}},
        TLiteralCase{"CommentsInstructionsAndCdata",
                     "<!-- note --><?pi data?><?bare?><![CDATA[<raw> & ]]><b><!--in--></b>", "",
                     "<!-- note --><?pi data?><?bare?>&lt;raw&gt; &amp; <b><!--in--></b>"},
        TLiteralCase{"CommentsInsideAnElement", "<b><!-- c --><?pi x?></b>", "", {}},
        TLiteralCase{"EntityWithMarkup", "before &e; after", "", {}},
        TLiteralCase{"LanguageOnThePropertyIsNotCopied", "<b>x</b>", " xml:lang=\"fr\"", {}},
        TLiteralCase{"NonAsciiText", "Z\xC3\xBCrich \xE6\x97\xA5\xE6\x9C\xAC", "", {}}),
    [](const auto& info) { return info.param.Name; });

// One description whose text spans many input chunks and blocks, among
// enough small ones that several complete within one chunk.
std::string LargeDocument() {
    // 3000 small descriptions, and after index 1500 one text of 700000 x's, an escaped ampersand
    // and 300000 y's.
    std::string body;
    for (int index = 0; index < 3000; ++index) {
        body += "<ex:T rdf:about=\"s" + std::to_string(index) +
                "\" ex:a=\"v\"><ex:p xml:lang=\"en\">" + std::to_string(index) +
                "</ex:p><ex:q rdf:nodeID=\"n" + std::to_string(index) + "\"/></ex:T>\n";
        if (index == 1500) {
            body += "<rdf:Description rdf:about=\"big\"><ex:text>" + std::string(700000, 'x') +
                    "&amp;" + std::string(300000, 'y') + "</ex:text></rdf:Description>\n";
        }
    }
    return Document(body);
}

// More distinct names than are kept for reuse.
std::string ManyNamesDocument() {
    // 5000 distinct property names and 5000 distinct attribute names on a single description.
    std::string body = "<rdf:Description rdf:about=\"a\">";
    for (int index = 0; index < 5000; ++index) {
        body += "<ex:p" + std::to_string(index) + " ex:a" + std::to_string(index) + "=\"v\"/>";
    }
    return Document(body + "</rdf:Description>");
}

struct TDocumentCase {
    std::string Name;
    std::string Text;
};

class RdfXmlTrees : public ::testing::TestWithParam<TDocumentCase> {};

// Both reads must give the same non-empty statement lines and the same error texts.
TEST_P(RdfXmlTrees, StreamedAndParsedDocumentsGiveTheSameStatements) {
    const TXmlDoc document = ParseWhole(GetParam().Text);
    ASSERT_NE(document, nullptr);
    const TTermSink streamed = Read(GetParam().Text);
    const TTermSink copied = Read(GetParam().Text, document.get());
    EXPECT_FALSE(streamed.Lines.empty());
    EXPECT_EQ(streamed.Lines, copied.Lines);
    EXPECT_EQ(streamed.Errors, copied.Errors);
}

// In AttributesOnlyAsWritten the DTD gives rdf:Description a default ex:d attribute, and both
// modes must agree on whether it yields a statement.
INSTANTIATE_TEST_SUITE_P(
    Documents, RdfXmlTrees,
    ::testing::Values(
        TDocumentCase{"ManyChunksAndAHugeText", LargeDocument()},
        TDocumentCase{"ManyDistinctNames", ManyNamesDocument()},
        TDocumentCase{
            "BaseLanguageNestingAndParseTypes",
            Document("<ex:T rdf:about=\"a\" xml:base=\"http://b/dir/\" xml:lang=\"de\">"
                     "<ex:p rdf:resource=\"../x\"/><ex:q>t</ex:q>"
                     "<ex:r rdf:parseType=\"Resource\"><ex:s xml:lang=\"\">u</ex:s></ex:r>"
                     "<ex:c rdf:parseType=\"Collection\"><ex:T rdf:about=\"m\"/></ex:c>"
                     "<ex:n><rdf:Description rdf:ID=\"i\" ex:v=\"w\"/></ex:n>"
                     "<rdf:li rdf:ID=\"r\">1</rdf:li><rdf:li>2</rdf:li>"
                     "</ex:T><rdf:Description rdf:about=\"e\"><ex:p rdf:resource=\"x\" "
                     "rdf:nodeID=\"n\"/></rdf:Description>")},
        TDocumentCase{"DocumentElementIsADescription",
                      "<ex:T xmlns:ex=\"http://ex/\" "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                      "rdf:about=\"http://ex/a\"><ex:p>1</ex:p></ex:T>"},
        TDocumentCase{"AttributesOnlyAsWritten",
                      Document("<rdf:Description rdf:about=\"a\"><ex:p>1</ex:p></rdf:Description>",
                               "<!DOCTYPE rdf:RDF [<!ATTLIST rdf:Description ex:d CDATA "
                               "\"default\">]>\n")},
        TDocumentCase{"EntitiesAndComments",
                      Document("<rdf:Description rdf:about=\"a\"><!-- c --><ex:p>&e;</ex:p>"
                               "<?pi x?></rdf:Description>",
                               "<!DOCTYPE rdf:RDF [<!ENTITY e \"entity &amp; text\">]>\n")}),
    [](const auto& info) { return info.param.Name; });

// Markup from an internal entity is read where it is referred to. (A
// parsed document's tree loses the namespaces of such elements; the stream
// does not.)
TEST(RdfXmlEntities, PropertiesFromAnEntityAreReadInPlace) {
    // Each &e; expands to an empty ex:q carrying ex:r and to ex:s with "i". That gives a→ex:q
    // node, node→ex:r "1" and a→ex:s "i", three statements per reference, six for two.
    const TTermSink streamed =
        Read(Document("<rdf:Description rdf:about=\"a\">&e;&e;</rdf:Description>",
                      "<!DOCTYPE rdf:RDF [<!ENTITY e \"<ex:q ex:r='1'/><ex:s>i</ex:s>\">]>\n"));
    EXPECT_TRUE(streamed.Errors.empty()) << streamed.Errors.front();
    EXPECT_EQ(streamed.Lines.size(), 6u);
}

}  // namespace
}  // namespace trivanta
