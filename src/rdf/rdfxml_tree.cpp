/*
 * Reads RDF/XML through libxml2's push SAX parser and turns it into small node trees, one per
 * description: each child of rdf:RDF, or the whole document element when that is not rdf:RDF. The
 * callbacks reach the TXmlDescriptions through the parser context's _private pointer and build
 * nodes in an arena. A description is queued in FDone once its top element ends. Next feeds chunks
 * until one is queued and hands it out; the following call drops it and returns its arena blocks,
 * so its nodes stay valid only until the next Next or Restart.
 */
#include "rdf/rdfxml_tree.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/files.h"
#include "rdf/rdfxml_parser.h"

namespace trivanta::rdfxml {

// ---- libxml2's SAX callbacks

namespace {

std::string_view View(const xmlChar* text) {
    return text == nullptr ? std::string_view{} : reinterpret_cast<const char*>(text);
}

// _private is set to the owner in StartParser, before any chunk is fed.
TXmlDescriptions& Owner(void* context) {
    return *static_cast<TXmlDescriptions*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// An exception must not cross libxml2's frames; running out of memory
// stops the parser and is raised again once libxml2 has returned.
template <class TCall>
void Guarded(void* context, TCall call) {
    TXmlDescriptions& owner = Owner(context);
    try {
        call(owner);
    } catch (const std::bad_alloc&) {
        // Only std::bad_alloc is caught. The flag makes Feed throw it again after xmlParseChunk
        // returns, and xmlStopParser halts the parse meanwhile.
        owner.NoteOutOfMemory();
        xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    }
}

// Attributes the document type adds come last; like a parsed document's
// tree, the descriptions hold only those written.
void OnStartElement(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                    int namespace_count, const xmlChar** namespaces, int attribute_count,
                    int defaulted, const xmlChar** attributes) {
    Guarded(context, [&](TXmlDescriptions& owner) {
        // With 3 attributes of which 1 is defaulted, only the first 2 are passed on.
        owner.StartElement(local, prefix, uri, namespace_count, namespaces,
                           attribute_count - defaulted, attributes);
    });
}

// The name is not needed, because EndElement only moves back to the current node's parent.
void OnEndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    Guarded(context, [](TXmlDescriptions& owner) { owner.EndElement(); });
}

void OnCharacters(void* context, const xmlChar* text, int length) {
    Guarded(context, [&](TXmlDescriptions& owner) {
        // The text is not null-terminated, so its length bounds the view.
        owner.AddText({reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
    });
}

void OnComment(void* context, const xmlChar* text) {
    Guarded(context, [&](TXmlDescriptions& owner) { owner.AddComment(View(text)); });
}

void OnInstruction(void* context, const xmlChar* target, const xmlChar* data) {
    Guarded(context,
            [&](TXmlDescriptions& owner) { owner.AddInstruction(View(target), View(data)); });
}

// Messages are not printed; TakeFault reads the fault later from xmlCtxtGetLastError.
void SilentErrors(void*, xmlErrorPtr) {}

// The default SAX2 handlers keep the document type, so internal entities
// expand; elements, texts, comments and instructions come here instead of
// into a tree.
xmlSAXHandler* SaxHandler() {
    // Built once, on the first call. Ignorable whitespace and CDATA share the text handler, so
    // AddText merges them with neighbouring text. With warning and error null, serror is the only
    // reporter.
    static xmlSAXHandler handler = [] {
        xmlSAXHandler sax;
        std::memset(&sax, 0, sizeof(sax));
        xmlSAXVersion(&sax, 2);
        sax.startElementNs = OnStartElement;
        sax.endElementNs = OnEndElement;
        sax.characters = OnCharacters;
        sax.ignorableWhitespace = OnCharacters;
        sax.cdataBlock = OnCharacters;
        sax.comment = OnComment;
        sax.processingInstruction = OnInstruction;
        sax.reference = nullptr;
        sax.serror = SilentErrors;
        sax.warning = nullptr;
        sax.error = nullptr;
        return sax;
    }();
    return &handler;
}

}  // namespace

// ---- TXmlDescriptions

TXmlDescriptions::TXmlDescriptions() = default;

TXmlDescriptions::~TXmlDescriptions() {
    CloseParser();
}

void TXmlDescriptions::CloseParser() {
    // The names' keys are the parser's pointers, which die with it.
    FNames.clear();
    FNameCount = 0;
    FNameStore.Clear();
    // xmlFreeParserCtxt leaves myDoc alone, so the document the SAX2 start handler made is freed
    // here first.
    if (FContext != nullptr) {
        if (FContext->myDoc != nullptr) {
            xmlFreeDoc(FContext->myDoc);
            FContext->myDoc = nullptr;
        }
        xmlFreeParserCtxt(FContext);
        FContext = nullptr;
    }
    // -1 means no file is open, as for text input.
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
}

void TXmlDescriptions::OpenFile(const std::string& file_name) {
    FFileName = file_name;
    FFromText = false;
    FDocument = nullptr;
    Restart();
}

void TXmlDescriptions::OpenText(std::string_view text) {
    FText = text;
    FFromText = true;
    FDocument = nullptr;
    Restart();
}

// A ready document needs no parser. FFromText and the file name keep their values, Restart skips
// StartParser, and Next reads through NextOfDocument.
void TXmlDescriptions::OpenDocument(_xmlDoc* document) {
    FDocument = document;
    Restart();
}

// Clears every trace of the previous input, queued descriptions and both arenas included, so its
// nodes must not be used afterwards.
void TXmlDescriptions::Restart() {
    CloseParser();
    FDone.clear();
    FHandedOut = false;
    FNodes.Clear();
    FRootNodes.Clear();
    FRoot = nullptr;
    FCurrent = nullptr;
    FDepth = 0;
    FSingleNode = false;
    FRootNamespaces.clear();
    FHasFault = false;
    FOutOfMemory = false;
    FFault = {};
    FBytesRead = 0;
    FBytesFed = 0;
    FEnded = false;
    FNextChild = nullptr;
    FDocumentStarted = false;
    if (FDocument == nullptr) {
        StartParser();
    }
}

void TXmlDescriptions::StartParser() {
    FTextOffset = 0;
    if (!FFromText) {
        FHandle = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (FHandle < 0) {
            throw std::runtime_error("Cannot open file \"" + FFileName +
                                     "\": " + std::strerror(errno));
        }
    }
    // The push context starts with no bytes, and Feed supplies them.
    FContext = xmlCreatePushParserCtxt(SaxHandler(), nullptr, nullptr, 0,
                                       FFromText ? nullptr : FFileName.c_str());
    // CloseParser also closes the file that was just opened.
    if (FContext == nullptr) {
        CloseParser();
        throw std::runtime_error("Cannot read file \"" + FFileName + "\"");
    }
    // Set before the first chunk, since every callback finds its owner through it.
    FContext->_private = this;
    xmlCtxtUseOptions(FContext, RdfXmlParseOptions());
}

// Large chunks keep libxml2 in its fast loops; what one chunk completes
// waits in FDone.
bool TXmlDescriptions::Feed() {
    // 256 << 10 is 262144 bytes. Text input gives min(262144, remaining) bytes, which reaches 0
    // exactly at the end, and a file read gives 0 at end of file. Size 0 makes the terminating
    // xmlParseChunk call.
    constexpr std::size_t kChunkSize = 256 << 10;
    const char* data = nullptr;
    int size = 0;
    if (FFromText) {
        const std::size_t count = std::min(kChunkSize, FText.size() - FTextOffset);
        data = FText.data() + FTextOffset;
        size = static_cast<int>(count);
        FTextOffset += count;
    } else {
        FChunk.resize(kChunkSize);
        // A failed read raises: the rest of the file must not pass for its end.
        size =
            static_cast<int>(ReadFromDescriptor(FHandle, FFileName, FChunk.data(), FChunk.size()));
        data = FChunk.data();
    }
    const bool last = size == 0;
    FBytesFed += size;
    const int result = xmlParseChunk(FContext, data, size, last ? 1 : 0);
    if (FOutOfMemory) {
        // Not a fault of the file: the run fails instead of keeping a part.
        FEnded = true;
        throw std::bad_alloc();
    }
    // A nonzero result, lost well-formedness or disabled SAX ends the input and keeps the fault.
    // Descriptions already queued are still handed out by Next.
    if (result != 0 || FContext->wellFormed == 0 || FContext->disableSAX != 0) {
        TakeFault();
        FEnded = true;
    } else if (last) {
        FEnded = true;
    }
    return !FEnded;
}

// Trailing newlines and spaces are cut, so "Premature end of data\n" loses its newline. With no
// error the line is 0, and the column comes from int2, raised to at least 1.
TXmlFault FaultOf(const _xmlError* error, std::string_view otherwise) {
    std::string message = error != nullptr && error->message != nullptr
                              ? std::string(error->message)
                              : std::string(otherwise);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return TXmlFault{error != nullptr ? error->line : 0,
                     error != nullptr ? std::max(error->int2, 1) : 1, std::move(message)};
}

void TXmlDescriptions::TakeFault() {
    FHasFault = true;
    FFault = FaultOf(xmlCtxtGetLastError(FContext), "expected well-formed XML");
}

// The description handed out last time is dropped only now, so its nodes remain usable up to this
// call. FBytesRead moves to the end of the description returned.
const TXmlNode* TXmlDescriptions::Next() {
    if (FDocument != nullptr) {
        return NextOfDocument();
    }
    if (FHandedOut) {
        FDone.pop_front();
        FHandedOut = false;
    }
    ReleaseRead();
    while (FDone.empty() && !FEnded) {
        Feed();
        ReleaseRead();
    }
    if (FDone.empty()) {
        return nullptr;
    }
    FHandedOut = true;
    FBytesRead = FDone.front().End;
    return FDone.front().Node;
}

// Blocks before the oldest description not yet read go back for reuse.
void TXmlDescriptions::ReleaseRead() {
    // Root nodes live in FRootNodes and are never released here. With nothing queued, an open
    // description's mark keeps its nodes; otherwise every block so far goes.
    if (!FDone.empty()) {
        FNodes.ReleaseBefore(FDone.front().Mark);
    } else {
        FNodes.ReleaseBefore(FCurrent != nullptr ? FCurrentMark : FNodes.Mark());
    }
}

TXmlName TXmlDescriptions::Name(TXmlArena& arena, std::string_view ns, std::string_view prefix,
                                std::string_view local) {
    TXmlName name;
    // Iri is the namespace followed by the local name, and NamespaceSize marks the split. For
    // example, the RDF namespace with prefix rdf and local about gives Qualified rdf:about and
    // PrefixSize 3; without a prefix, Qualified is Local().
    name.Iri = arena.Join(ns, local);
    name.NamespaceSize = static_cast<std::uint32_t>(ns.size());
    name.Space = ns.empty()     ? TXmlSpace::None
                 : ns == kRdf   ? TXmlSpace::Rdf
                 : ns == kXmlNs ? TXmlSpace::Xml
                                : TXmlSpace::Other;
    if (prefix.empty()) {
        name.Qualified = name.Local();
    } else {
        name.Qualified = arena.Join(prefix, ':', local);
        name.PrefixSize = static_cast<std::uint32_t>(prefix.size());
    }
    return name;
}

// libxml2 hands out each name from its dictionary, one pointer per text
// for the parser's life, so a name is made once and then found by its
// pointers. Names from elsewhere, and names beyond kMaxNames, are made in
// `arena` every time.
TXmlName TXmlDescriptions::CachedName(TXmlArena& arena, const unsigned char* local,
                                      const unsigned char* prefix, const unsigned char* uri) {
    // The table holds at most kMaxNames names in kMaxNames * 2 slots, so it is never more than
    // half full and every probe reaches an empty slot. The mask covers every slot only if that
    // size is a power of two. A null Local marks an empty slot.
    if (FNames.empty()) {
        FNames.resize(kMaxNames * 2);
    }
    const std::size_t mask = FNames.size() - 1;
    std::size_t slot = (reinterpret_cast<std::uintptr_t>(local) * 0x9E3779B97F4A7C15ULL ^
                        reinterpret_cast<std::uintptr_t>(uri) >> 4 ^
                        reinterpret_cast<std::uintptr_t>(prefix) >> 3) &
                       mask;
    for (; FNames[slot].Local != nullptr; slot = (slot + 1) & mask) {
        const TCachedName& entry = FNames[slot];
        if (entry.Local == local && entry.Prefix == prefix && entry.Uri == uri) {
            return entry.Name;
        }
    }
    xmlDict* dict = FContext->dict;
    const auto owned = [dict](const unsigned char* text) {
        return text == nullptr || xmlDictOwns(dict, text) == 1;
    };
    // Only texts owned by the parser's dictionary keep fixed pointers, so only those names are
    // cached. A null local is never cached, because null marks an empty slot.
    if (local == nullptr || FNameCount >= kMaxNames || !owned(local) || !owned(prefix) ||
        !owned(uri)) {
        return Name(arena, View(uri), View(prefix), View(local));
    }
    ++FNameCount;
    // Cached names are built in FNameStore, which lasts until CloseParser, and not in the
    // description's arena.
    FNames[slot] =
        TCachedName{local, prefix, uri, Name(FNameStore, View(uri), View(prefix), View(local))};
    return FNames[slot].Name;
}

TXmlNode* TXmlDescriptions::NewNode(TXmlNodeKind kind) {
    TXmlNode* node = new (FNodes.New<TXmlNode>()) TXmlNode;
    node->Kind = kind;
    node->Line = FContext != nullptr && FContext->input != nullptr ? FContext->input->line : 0;
    node->Parent = FCurrent;
    if (FCurrent != nullptr) {
        (FCurrent->LastChild != nullptr ? FCurrent->LastChild->Next : FCurrent->FirstChild) = node;
        FCurrent->LastChild = node;
    }
    return node;
}

// Depth 0 is the document element; its children are the descriptions
// unless it is a node element itself.
void TXmlDescriptions::StartElement(const unsigned char* local, const unsigned char* prefix,
                                    const unsigned char* uri, int namespace_count,
                                    const unsigned char** namespaces, int attribute_count,
                                    const unsigned char** attributes) {
    const int depth = FDepth++;
    const bool root = depth == 0;
    // Below the document element, an element starts a description only at depth 1. Deeper elements
    // with no open description are skipped, but FDepth still counts them, so EndElement stays
    // balanced.
    if (!root && FCurrent == nullptr && depth != 1) {
        return;
    }
    // The document element goes in FRootNodes, so ReleaseRead never frees it. The mark is taken
    // before the node, so this description's blocks can later be freed whole.
    TXmlArena& arena = root ? FRootNodes : FNodes;
    const TXmlArena::TMark mark = FNodes.Mark();
    TXmlNode* node = nullptr;
    if (root) {
        node = new (FRootNodes.New<TXmlNode>()) TXmlNode;
        node->Line = FContext->input != nullptr ? FContext->input->line : 0;
    } else {
        node = NewNode(TXmlNodeKind::Element);
    }
    node->Name = CachedName(arena, local, prefix, uri);
    auto* copied = arena.New<TXmlAttribute>(static_cast<std::size_t>(attribute_count));
    for (int index = 0; index < attribute_count; ++index) {
        // libxml2 gives five pointers per attribute: local name, prefix, URI, and the value's
        // start and end. The value is therefore end minus start bytes, and it is copied.
        const xmlChar** attribute = attributes + 5 * index;
        copied[index].Name = CachedName(arena, attribute[0], attribute[1], attribute[2]);
        node->XmlAttributes |= copied[index].Name.Space == TXmlSpace::Xml;
        copied[index].Value = arena.Copy({reinterpret_cast<const char*>(attribute[3]),
                                          static_cast<std::size_t>(attribute[4] - attribute[3])});
    }
    node->Attributes = copied;
    node->AttributeCount = static_cast<std::uint32_t>(attribute_count);
    if (root) {
        // Declarations come as prefix and URI pairs; the default namespace has a null prefix and
        // is listed as xmlns.
        for (int index = 0; index < namespace_count; ++index) {
            const std::string_view name = View(namespaces[2 * index]);
            FRootNamespaces.emplace_back(name.empty() ? "xmlns" : std::string(name),
                                         std::string(View(namespaces[2 * index + 1])));
        }
        SetRoot(node);
        return;
    }
    // The first element of a description records where its nodes begin.
    if (FCurrent == nullptr) {
        FCurrentMark = mark;
    }
    FCurrent = node;
}

void TXmlDescriptions::SetRoot(TXmlNode* root) {
    FRoot = root;
    // Any document element other than rdf:RDF is itself the only description, and it opens here at
    // the current arena mark.
    FSingleNode = !(root->Name.Space == TXmlSpace::Rdf && root->Name.Local() == "RDF");
    if (FSingleNode) {
        FCurrentMark = FNodes.Mark();
        FCurrent = root;
    }
}

void TXmlDescriptions::EndElement() {
    --FDepth;
    if (FCurrent == nullptr) {
        return;
    }
    // An inner element closes back into its parent. A description's top element is queued with its
    // mark and its end position. The end of rdf:RDF finds nothing open and does nothing.
    if (FCurrent->Parent != nullptr) {
        FCurrent = FCurrent->Parent;
        return;
    }
    FDone.push_back(TDone{FCurrent, FCurrentMark, Position()});
    FCurrent = nullptr;
}

// The bytes handed to libxml2 less those it holds unparsed: exact for
// UTF-8, close for a transcoded input. xmlByteConsumed would convert all it
// holds of a transcoded input back each time, which per description made
// an ISO-8859-1 or UTF-16 file dozens of times slower to read.
std::int64_t TXmlDescriptions::Position() const {
    const xmlParserInput* input = FContext->input;
    // For example, 262144 bytes fed with 1000 still unparsed gives 261144.
    const std::int64_t unparsed = input != nullptr ? input->end - input->cur : 0;
    return std::max<std::int64_t>(0, FBytesFed - unparsed);
}

void TXmlDescriptions::AddText(std::string_view text) {
    // Text outside any description, such as between descriptions, is dropped.
    if (FCurrent == nullptr || text.empty()) {
        return;
    }
    TXmlNode* last = FCurrent->LastChild;
    // Consecutive text callbacks, CDATA included, append to the last text child, so one run of
    // text becomes one node.
    if (last == nullptr || last->Kind != TXmlNodeKind::Text) {
        last = NewNode(TXmlNodeKind::Text);
    }
    const std::size_t size = last->Text.size() + text.size();
    if (size > last->TextCapacity) {
        // The capacity at least doubles: a 10-byte node growing by 5 moves to a 20-byte buffer.
        // The old buffer stays in the arena until it is released.
        const std::size_t capacity = std::max<std::size_t>(size, 2 * last->TextCapacity);
        char* data = FNodes.Allocate(capacity, 1);
        if (!last->Text.empty()) {
            std::memcpy(data, last->Text.data(), last->Text.size());
        }
        last->Text = {data, last->Text.size()};
        last->TextCapacity = capacity;
    }
    // The text's bytes are this arena's, written only here.
    char* data = const_cast<char*>(last->Text.data());
    std::memcpy(data + last->Text.size(), text.data(), text.size());
    last->Text = {data, size};
}

void TXmlDescriptions::AddComment(std::string_view text) {
    // Comments and instructions outside a description are dropped.
    if (FCurrent != nullptr) {
        NewNode(TXmlNodeKind::Comment)->Text = FNodes.Copy(text);
    }
}

void TXmlDescriptions::AddInstruction(std::string_view target, std::string_view data) {
    if (FCurrent != nullptr) {
        TXmlNode* node = NewNode(TXmlNodeKind::Instruction);
        // The target is kept in Name.Iri, and the data in Text.
        node->Name.Iri = FNodes.Copy(target);
        node->Text = FNodes.Copy(data);
    }
}

}  // namespace trivanta::rdfxml
