#include "nt_generator.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/files.h"

namespace trivanta::bench {
namespace {

// One statement; the shapes repeat every eight statements.
void AppendStatement(std::string& out, std::int64_t index) {
    const std::string subject =
        "<http://example.org/resource/item" + std::to_string(index / 8) + ">";
    const std::string number = std::to_string(index);
    switch (index % 8) {
        case 0:
            out += subject +
                   " <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
                   "<http://example.org/ontology/Thing> .\n";
            break;
        case 1:
            out += subject + " <http://www.w3.org/2000/01/rdf-schema#label> \"Item " + number +
                   " \\\"quoted\\\"\\nsecond line\"@en .\n";
            break;
        case 2:
            out += subject + " <http://www.w3.org/2000/01/rdf-schema#label> \"Caf\xC3\xA9 " +
                   number + " \xE6\x97\xA5\xE6\x9C\xAC \\u00E9t\\u00E9\"@fr-CA .\n";
            break;
        case 3:
            out += subject + " <http://example.org/ontology/count> \"" + number +
                   "\"^^<http://www.w3.org/2001/XMLSchema#integer> .\n";
            break;
        case 4:
            out += subject + " <http://example.org/ontology/address> _:addr" + number + " .\n";
            break;
        case 5:
            out += "_:addr" + std::to_string(index - 1) +
                   " <http://example.org/ontology/city> \"Z\xC3\xBCrich\" .\n";
            break;
        case 6:
            out += subject + " <http://xmlns.com/foaf/0.1/mbox> \"person" + number +
                   "@example.org\" .\n";
            break;
        default:
            out += subject + " <http://example.org/ontology/updated> \"2024-01-0" +
                   std::to_string(index % 9 + 1) +
                   "T10:00:00Z\"^^<http://www.w3.org/2001/XMLSchema#dateTime> .\n";
    }
}

}  // namespace

void GenerateNTriples(const std::string& path, std::int64_t statements) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("Cannot write " + path);
    }
    std::string buffer;
    for (std::int64_t index = 0; index < statements; ++index) {
        AppendStatement(buffer, index);
        if (buffer.size() > (1 << 20)) {
            std::fwrite(buffer.data(), 1, buffer.size(), file);
            buffer.clear();
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
}

std::string GeneratedFile(std::int64_t statements) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/trivanta-bench-" +
                             std::to_string(statements) + ".nt";
    if (!FileExists(path)) {
        GenerateNTriples(path + ".part", statements);
        MoveFileTo(path + ".part", path);
    }
    return path;
}

std::int64_t PeakMemoryBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace trivanta::bench
