// The RDF/XML parser's streaming input: libxml2's reader over a file or a
// text, whole or up to a fault, and the report of where a document stops
// being well-formed XML.

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "rdf/rdfxml_parser.h"

namespace trivanta {
namespace {

// A file read to its end, or only its first `Remaining` bytes.
struct TFileInput {
    int Handle = -1;
    std::int64_t Remaining = -1;
};

int ReadFromHandle(void* context, char* buffer, int length) {
    auto* input = static_cast<TFileInput*>(context);
    auto wanted = static_cast<std::size_t>(length);
    if (input->Remaining >= 0) {
        wanted = std::min(wanted, static_cast<std::size_t>(input->Remaining));
    }
    if (wanted == 0) {
        return 0;
    }
    ssize_t got;
    do {
        got = ::read(input->Handle, buffer, wanted);
    } while (got < 0 && errno == EINTR);
    if (got > 0 && input->Remaining >= 0) {
        input->Remaining -= got;
    }
    return static_cast<int>(got);
}

int CloseHandle(void* context) {
    auto* input = static_cast<TFileInput*>(context);
    ::close(input->Handle);
    delete input;
    return 0;
}

// The offset where a line (from 1) starts; `read_at` gives the bytes at an
// offset, none at the end.
template <class TReadAt>
std::int64_t LineStart(long line, TReadAt read_at) {
    std::string chunk(1 << 20, '\0');
    std::int64_t offset = 0;
    for (long current = 1; current < line;) {
        const std::size_t got = read_at(chunk.data(), chunk.size(), offset);
        if (got == 0) {
            break;
        }
        for (std::size_t index = 0; index < got; ++index) {
            if (chunk[index] == '\n' && ++current == line) {
                return offset + static_cast<std::int64_t>(index) + 1;
            }
        }
        offset += static_cast<std::int64_t>(got);
    }
    return offset;
}

void SilentErrors(void*, xmlErrorPtr) {}

}  // namespace

bool TRdfXmlParser::IsTextInput() const {
    return !FText.empty() || FFileName == "text";
}

// The streaming reader over the input, or over its first `length` bytes.
void TRdfXmlParser::OpenReader(std::int64_t length) {
    if (FReader != nullptr) {
        xmlFreeTextReader(FReader);
        FReader = nullptr;
    }
    xmlResetLastError();
    if (IsTextInput()) {
        const std::size_t size =
            length < 0 ? FText.size() : std::min(FText.size(), static_cast<std::size_t>(length));
        FReader = xmlReaderForMemory(FText.data(), static_cast<int>(size), FFileName.c_str(),
                                     nullptr, RdfXmlParseOptions());
    } else {
        const int handle = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (handle < 0) {
            throw std::runtime_error("Cannot open file \"" + FFileName +
                                     "\": " + std::strerror(errno));
        }
        FReader = xmlReaderForIO(ReadFromHandle, CloseHandle, new TFileInput{handle, length},
                                 FFileName.c_str(), nullptr, RdfXmlParseOptions());
    }
    if (FReader == nullptr) {
        throw std::runtime_error("Cannot read file \"" + FFileName + "\"");
    }
    xmlTextReaderSetStructuredErrorHandler(FReader, SilentErrors, nullptr);
}

// Where to cut the input so that it ends just before the fault: the last
// "<" before the fault's place, which starts the tag at fault or one before
// it. The cut input then ends early, and libxml2 reports that only after
// handing out what came before.
std::int64_t TRdfXmlParser::CutBefore(long line, long column) const {
    constexpr std::size_t kWindow = 1 << 16;
    std::string window(kWindow, '\0');
    std::int64_t start = 0;
    std::int64_t fault = 0;
    std::size_t got = 0;
    if (IsTextInput()) {
        const auto read_at = [&](char* into, std::size_t size, std::int64_t offset) {
            const std::size_t from = std::min(FText.size(), static_cast<std::size_t>(offset));
            const std::size_t count = std::min(size, FText.size() - from);
            std::memcpy(into, FText.data() + from, count);
            return count;
        };
        fault = LineStart(line, read_at) + std::max(column - 1, 0L);
        start = std::max<std::int64_t>(0, fault - static_cast<std::int64_t>(kWindow));
        got = read_at(window.data(), static_cast<std::size_t>(fault - start), start);
    } else if (const int handle = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC); handle >= 0) {
        const auto read_at = [&](char* into, std::size_t size, std::int64_t offset) {
            const ssize_t count = ::pread(handle, into, size, offset);
            return count > 0 ? static_cast<std::size_t>(count) : std::size_t{0};
        };
        fault = LineStart(line, read_at) + std::max(column - 1, 0L);
        start = std::max<std::int64_t>(0, fault - static_cast<std::int64_t>(kWindow));
        got = read_at(window.data(), static_cast<std::size_t>(fault - start), start);
        ::close(handle);
    }
    const std::size_t tag = std::string_view(window.data(), got).rfind('<');
    return tag == std::string_view::npos ? fault : start + static_cast<std::int64_t>(tag);
}

// libxml2 may have read descriptions before the fault without handing them
// out. The input up to the fault is read once more, passing over the
// descriptions already read, and the fault is reported when that part
// ends. False when reading is over.
bool TRdfXmlParser::ReadUpToFault() {
    if (FPrefixSkip >= 0) {
        ReportFault();
        return false;
    }
    const xmlError* error = xmlGetLastError();
    std::string message = error != nullptr && error->message != nullptr
                              ? std::string(error->message)
                              : std::string("expected well-formed XML");
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    const long line = error != nullptr ? error->line : 0;
    const long column = error != nullptr ? std::max(error->int2, 1) : 1;
    FFault = TParseError{FFileName, line, column, message};
    FPrefixSkip = FDescriptionNo;
    OpenReader(line > 0 ? CutBefore(line, column) : 0);
    FSkipSubtree = false;
    return true;
}

// libxml2's own words and place for where the document stops being XML.
void TRdfXmlParser::ReportFault() {
    if (!FFaultReported) {
        FFaultReported = true;
        FSink.AddError(FFault);
    }
}

}  // namespace trivanta
