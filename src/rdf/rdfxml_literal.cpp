// rdf:parseType="Literal" content as exclusive canonical XML with comments:
// a namespace is declared where an output element or attribute first uses
// it, declarations sorted by prefix, attributes by namespace and local name.

#include <algorithm>
#include <vector>

#include "rdf/rdfxml_names.h"

namespace trivanta::rdfxml {
namespace {

// A prefix bound to a namespace; an empty prefix stands for the default namespace.
struct TDeclaration {
    std::string_view Prefix;
    std::string_view Namespace;
};

// Text escapes &, < and >; attribute values &, <, " and the white space
// that normalisation would change; both escape carriage returns.
std::string_view Replacement(char c, bool attribute) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            // An empty result means the character is written as it is.
            return attribute ? std::string_view{} : "&gt;";
        case '"':
            return attribute ? "&quot;" : std::string_view{};
        case '\t':
            return attribute ? "&#x9;" : std::string_view{};
        case '\n':
            return attribute ? "&#xA;" : std::string_view{};
        case '\r':
            return "&#xD;";
        default:
            return {};
    }
}

// Writes nodes in document order into the caller's string. FRendered is a stack of the
// declarations in force on the open output elements: it grows as an element opens and is cut back
// as that element closes.
class TCanonicalWriter {
  public:
    explicit TCanonicalWriter(std::string& out) : FOut(out) {}

    void WriteChildren(const TXmlNode* element) {
        for (const TXmlNode* child = element->FirstChild; child != nullptr; child = child->Next) {
            WriteNode(child);
        }
    }

  private:
    void WriteNode(const TXmlNode* node) {
        switch (node->Kind) {
            case TXmlNodeKind::Text:
                Escape(node->Text, false);
                break;
            case TXmlNodeKind::Comment:
                FOut += "<!--";
                EscapeReturns(node->Text);
                FOut += "-->";
                break;
            case TXmlNodeKind::Instruction:
                FOut += "<?";
                FOut += node->Name.Iri;
                if (!node->Text.empty()) {
                    FOut += ' ';
                    EscapeReturns(node->Text);
                }
                FOut += "?>";
                break;
            case TXmlNodeKind::Element:
                WriteElement(node);
                break;
        }
    }

    void WriteElement(const TXmlNode* element) {
        // Remembers the stack height, so the declarations added here vanish once the element and
        // its children are written.
        const std::size_t rendered = FRendered.size();
        FOut += '<';
        FOut += element->Name.Qualified;
        std::vector<TDeclaration> declarations;
        Declare(element->Name.Prefix(), element->Name.Namespace(), declarations);
        for (const TXmlAttribute& attribute : *element) {
            // Unprefixed attributes are in no namespace and the xml prefix is never declared, so
            // neither of them asks for a declaration.
            if (attribute.Name.PrefixSize > 0 && attribute.Name.Space != TXmlSpace::Xml) {
                Declare(attribute.Name.Prefix(), attribute.Name.Namespace(), declarations);
            }
        }
        // Sorted by prefix, so a default declaration, with its empty prefix, comes first.
        std::sort(declarations.begin(), declarations.end(),
                  [](const TDeclaration& left, const TDeclaration& right) {
                      return left.Prefix < right.Prefix;
                  });
        for (const TDeclaration& declaration : declarations) {
            FOut += declaration.Prefix.empty() ? " xmlns" : " xmlns:";
            FOut += declaration.Prefix;
            FOut += "=\"";
            Escape(declaration.Namespace, true);
            FOut += '"';
            FRendered.push_back(declaration);
        }
        std::vector<const TXmlAttribute*> attributes;
        for (const TXmlAttribute& attribute : *element) {
            attributes.push_back(&attribute);
        }
        // Ordered by namespace, then by local name; an empty namespace sorts before any other.
        std::sort(attributes.begin(), attributes.end(),
                  [](const TXmlAttribute* left, const TXmlAttribute* right) {
                      if (left->Name.Namespace() != right->Name.Namespace()) {
                          return left->Name.Namespace() < right->Name.Namespace();
                      }
                      return left->Name.Local() < right->Name.Local();
                  });
        for (const TXmlAttribute* attribute : attributes) {
            FOut += ' ';
            FOut += attribute->Name.Qualified;
            FOut += "=\"";
            Escape(attribute->Value, true);
            FOut += '"';
        }
        FOut += '>';
        WriteChildren(element);
        FOut += "</";
        FOut += element->Name.Qualified;
        FOut += '>';
        // Pops this element's declarations off the stack.
        FRendered.resize(rendered);
    }

    // A prefix is declared unless the nearest output ancestor that declared
    // it gave it the same namespace; no namespace on an unprefixed name
    // needs xmlns="" only below a declared default namespace.
    void Declare(std::string_view prefix, std::string_view ns,
                 std::vector<TDeclaration>& declarations) const {
        // A prefix used twice on one element, such as by the element and one of its attributes, is
        // declared only once.
        for (const TDeclaration& declared : declarations) {
            if (declared.Prefix == prefix) {
                return;
            }
        }
        const TDeclaration* nearest = nullptr;
        for (auto it = FRendered.rbegin(); it != FRendered.rend(); ++it) {
            if (it->Prefix == prefix) {
                nearest = &*it;
                break;
            }
        }
        // Example: with ex declared as A on an output ancestor, ex as A is skipped and ex as B is
        // declared. An unprefixed name with no namespace under a default declared as A gets
        // xmlns="".
        const bool needed = ns.empty() ? nearest != nullptr && !nearest->Namespace.empty()
                                       : nearest == nullptr || nearest->Namespace != ns;
        if (needed) {
            declarations.push_back(TDeclaration{prefix, ns});
        }
    }

    void Escape(std::string_view text, bool attribute) {
        for (const char c : text) {
            const std::string_view replacement = Replacement(c, attribute);
            if (replacement.empty()) {
                FOut += c;
            } else {
                FOut += replacement;
            }
        }
    }

    // Comment and instruction text keeps every character except carriage returns.
    void EscapeReturns(std::string_view text) {
        for (const char c : text) {
            if (c == '\r') {
                FOut += "&#xD;";
            } else {
                FOut += c;
            }
        }
    }

    std::string& FOut;
    std::vector<TDeclaration> FRendered;  // declarations of the output ancestors
};

}  // namespace

// Writes only the element's content, not its own tags, so the top-level output elements start with
// an empty declaration stack.
std::string CanonicalContent(const TXmlNode* element) {
    std::string text;
    TCanonicalWriter(text).WriteChildren(element);
    return text;
}

}  // namespace trivanta::rdfxml
