#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlError;
struct _xmlNode;
struct _xmlParserCtxt;

// One RDF/XML description at a time as a small tree of its own: nodes and
// texts live in blocks that are reused once the description is read, so a
// stream of descriptions costs no allocation per element. libxml2's SAX
// interface fills them from a file or a text; a parsed document is copied
// into them one description at a time.
namespace trivanta::rdfxml {

inline constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";

// Blocks handed out first in, first out: what a description allocated is
// given back once every description before the next one has been read.
class TXmlArena {
  public:
    struct TMark {
        std::uint64_t Block = 0;
    };

    char* Allocate(std::size_t size, std::size_t align);
    template <class T>
    T* New(std::size_t count = 1) {
        return reinterpret_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
    }
    std::string_view Copy(std::string_view text);
    std::string_view Join(std::string_view first, std::string_view second);
    std::string_view Join(std::string_view first, char middle, std::string_view second);
    // Where the next allocation goes; blocks before it can be given back.
    TMark Mark() const;
    void ReleaseBefore(TMark mark);
    void Clear();

  private:
    static constexpr std::size_t kBlockSize = 64 << 10;
    static constexpr std::size_t kMaxSpare = 64;
    struct TBlock {
        std::unique_ptr<char[]> Data;
        std::size_t Size = 0;
        std::size_t Used = 0;
        std::uint64_t Serial = 0;
    };

    std::deque<TBlock> FBlocks;
    std::vector<TBlock> FSpare;
    std::uint64_t FNextSerial = 0;
};

// The namespaces the grammar asks about, known once per name.
enum class TXmlSpace : std::uint8_t { None, Rdf, Xml, Other };

// A qualified name: the namespace IRI and the local name side by side, so
// that the IRI they make is a view as well.
struct TXmlName {
    std::string_view Iri;        // namespace + local name
    std::string_view Qualified;  // prefix ":" local name, or the local name
    std::uint32_t NamespaceSize = 0;
    std::uint32_t PrefixSize = 0;  // 0 without a prefix
    TXmlSpace Space = TXmlSpace::None;

    std::string_view Namespace() const { return Iri.substr(0, NamespaceSize); }
    std::string_view Local() const { return Iri.substr(NamespaceSize); }
    std::string_view Prefix() const { return Qualified.substr(0, PrefixSize); }
};

struct TXmlAttribute {
    TXmlName Name;
    std::string_view Value;
};

enum class TXmlNodeKind : std::uint8_t { Element, Text, Comment, Instruction };

struct TXmlNode {
    TXmlNodeKind Kind = TXmlNodeKind::Element;
    TXmlName Name;          // an instruction's target in Name.Iri
    std::string_view Text;  // text, comment or instruction data
    std::size_t TextCapacity = 0;
    const TXmlAttribute* Attributes = nullptr;
    std::uint32_t AttributeCount = 0;
    bool XmlAttributes = false;  // xml:base, xml:lang or another xml: attribute
    long Line = 0;
    TXmlNode* Parent = nullptr;
    TXmlNode* FirstChild = nullptr;
    TXmlNode* LastChild = nullptr;
    TXmlNode* Next = nullptr;

    bool IsElement() const { return Kind == TXmlNodeKind::Element; }
    const TXmlAttribute* begin() const { return Attributes; }
    const TXmlAttribute* end() const { return Attributes + AttributeCount; }
};

// Where a document stops being well-formed, in libxml2's words.
struct TXmlFault {
    long Line = 0;
    long Column = 0;
    std::string Message;
};

// libxml2's message (or `otherwise`) and place.
TXmlFault FaultOf(const _xmlError* error, std::string_view otherwise);

// The descriptions of a document: the children of rdf:RDF, or the document
// element itself when that is a node element.
class TXmlDescriptions {
  public:
    TXmlDescriptions();
    ~TXmlDescriptions();
    TXmlDescriptions(const TXmlDescriptions&) = delete;
    TXmlDescriptions& operator=(const TXmlDescriptions&) = delete;

    // Streams the file; fails when it cannot be opened.
    void OpenFile(const std::string& file_name);
    void OpenText(std::string_view text);
    // Walks a parsed document the caller keeps alive.
    void OpenDocument(_xmlDoc* document);
    void Restart();

    // The next whole description, valid until the next call; nullptr when
    // none is left, then Fault() tells whether the document was broken. A
    // file that fails to read raises TFileReadError.
    const TXmlNode* Next();
    // The document element (without its children), once it has been seen.
    const TXmlNode* Root() const { return FRoot; }
    const std::vector<std::pair<std::string, std::string>>& RootNamespaces() const {
        return FRootNamespaces;
    }
    bool SingleNode() const { return FSingleNode; }
    const TXmlFault* Fault() const { return FHasFault ? &FFault : nullptr; }
    // Bytes of the input up to the end of the last description handed out.
    std::int64_t BytesRead() const { return FBytesRead; }
    // Descriptions of a parsed document; -1 when streaming.
    std::int64_t TopElementCount() const;

    // SAX events; public for libxml2's callbacks only.
    void StartElement(const unsigned char* local, const unsigned char* prefix,
                      const unsigned char* uri, int namespace_count,
                      const unsigned char** namespaces, int attribute_count,
                      const unsigned char** attributes);
    void EndElement();
    void AddText(std::string_view text);
    void AddComment(std::string_view text);
    void AddInstruction(std::string_view target, std::string_view data);
    // A callback ran out of memory; the parse ends with std::bad_alloc.
    void NoteOutOfMemory() { FOutOfMemory = true; }

  private:
    struct TDone {
        const TXmlNode* Node = nullptr;
        TXmlArena::TMark Mark;
        std::int64_t End = 0;
    };

    void CloseParser();
    void StartParser();
    bool Feed();
    void ReleaseRead();
    void TakeFault();
    std::int64_t Position() const;
    TXmlNode* NewNode(TXmlNodeKind kind);
    TXmlName Name(TXmlArena& arena, std::string_view ns, std::string_view prefix,
                  std::string_view local);
    TXmlName CachedName(TXmlArena& arena, const unsigned char* local, const unsigned char* prefix,
                        const unsigned char* uri);
    void SetRoot(TXmlNode* root);
    const TXmlNode* NextOfDocument();
    TXmlNode* CopyTree(const _xmlNode* node, TXmlNode* parent, TXmlArena& arena);

    static constexpr std::size_t kMaxNames = 4096;  // a power of two
    struct TCachedName {
        const unsigned char* Local = nullptr;
        const unsigned char* Prefix = nullptr;
        const unsigned char* Uri = nullptr;
        TXmlName Name;
    };

    std::vector<TCachedName> FNames;  // open addressing, at most half full
    std::size_t FNameCount = 0;
    TXmlArena FNameStore;
    TXmlArena FNodes;  // descriptions
    TXmlArena FRootNodes;
    _xmlParserCtxt* FContext = nullptr;
    int FHandle = -1;
    std::string FFileName;
    std::string_view FText;
    std::size_t FTextOffset = 0;
    bool FFromText = false;
    bool FEnded = false;
    std::vector<char> FChunk;
    _xmlDoc* FDocument = nullptr;
    const _xmlNode* FNextChild = nullptr;
    bool FDocumentStarted = false;
    std::deque<TDone> FDone;  // whole descriptions not yet read
    bool FHandedOut = false;  // the front of FDone is being read
    TXmlArena::TMark FCurrentMark;
    TXmlNode* FRoot = nullptr;
    TXmlNode* FCurrent = nullptr;  // the element being built
    int FDepth = 0;
    bool FSingleNode = false;
    std::vector<std::pair<std::string, std::string>> FRootNamespaces;
    bool FHasFault = false;
    bool FOutOfMemory = false;
    TXmlFault FFault;
    std::int64_t FBytesRead = 0;
    std::int64_t FBytesFed = 0;  // handed to libxml2
};

}  // namespace trivanta::rdfxml
