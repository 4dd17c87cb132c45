/*
 * Writes the N-Triples files the benchmarks read and reports the process's peak memory. Both
 * generators pass WriteStatements a per-index appender, so a statement's text depends only on its
 * index and the file is written in one pass with a bounded buffer. The Generated*File functions
 * name the file after their parameters under TMPDIR or /tmp, build it once as a .part file, move
 * it into place and return the path for later runs.
 */
#include "nt_generator.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/files.h"

namespace trivanta::bench {
namespace {

// One statement; the shapes repeat every eight statements.
void AppendStatement(std::string& out, std::int64_t index) {
    // Eight consecutive indices share one subject: indices 16 to 23 all describe item2.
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
            // index - 1 is the case 4 statement of the same subject, so its blank node reappears
            // here as a subject: index 13 writes _:addr12, the object written for index 12.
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

// Statement `index` of a classed file: its subject and shape follow from it.
void AppendClassedStatement(std::string& out, std::int64_t index, std::int64_t per_subject) {
    // Index 23 with per_subject 10 gives subject s2 and shape 3, which writes ontology/p3 and, as
    // 3 % 4 == 3, a link to s15 ((2 * 7 + 1) % 1000). Shape 0 writes the type, C(subject % 4).
    const std::int64_t subject = index / per_subject;
    const std::int64_t shape = index % per_subject;
    out += "<http://example.org/resource/s" + std::to_string(subject) + "> ";
    if (shape == 0) {
        out +=
            "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
            "<http://example.org/ontology/C" +
            std::to_string(subject % 4) + "> .\n";
        return;
    }
    out += "<http://example.org/ontology/p" + std::to_string(shape) + "> ";
    const std::string number = std::to_string(index);
    switch (shape % 4) {
        case 0:
            out += "\"Item " + number + " \\\"quoted\\\" Caf\xC3\xA9\" .\n";
            break;
        case 1:
            out += "\"Label " + number + "\"@en .\n";
            break;
        case 2:
            out += "\"" + number + "\"^^<http://www.w3.org/2001/XMLSchema#integer> .\n";
            break;
        default:
            out += "<http://example.org/resource/s" + std::to_string((subject * 7 + 1) % 1000) +
                   "> .\n";
    }
}

void WriteStatements(const std::string& path, std::int64_t statements,
                     const std::function<void(std::string&, std::int64_t)>& append) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("Cannot write " + path);
    }
    std::string buffer;
    for (std::int64_t index = 0; index < statements; ++index) {
        append(buffer, index);
        // Flushing past 1 MiB keeps memory near that size for any statement count; the write after
        // the loop sends the remainder, which is empty when nothing was appended.
        if (buffer.size() > (1 << 20)) {
            std::fwrite(buffer.data(), 1, buffer.size(), file);
            buffer.clear();
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
}

std::string TempPath(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
}

}  // namespace

void GenerateNTriples(const std::string& path, std::int64_t statements) {
    WriteStatements(path, statements, AppendStatement);
}

void GenerateClassedNTriples(const std::string& path, std::int64_t subjects,
                             std::int64_t per_subject, bool shuffled) {
    const std::int64_t statements = subjects * per_subject;
    std::vector<std::uint32_t> order;
    if (shuffled) {
        order.resize(static_cast<std::size_t>(statements));
        // iota then shuffle gives a permutation, so every statement is still written exactly once,
        // only reordered; the fixed seed repeats the order from run to run on the same standard
        // library.
        std::iota(order.begin(), order.end(), 0u);
        std::shuffle(order.begin(), order.end(), std::mt19937_64(42));
    }
    WriteStatements(path, statements, [&](std::string& out, std::int64_t index) {
        // Position index in the file receives statement order[index], whose subject and shape come
        // from that original index, so shuffling never changes the statements themselves.
        AppendClassedStatement(out, shuffled ? order[static_cast<std::size_t>(index)] : index,
                               per_subject);
    });
}

std::string GeneratedFile(std::int64_t statements) {
    const std::string path = TempPath("trivanta-bench-" + std::to_string(statements) + ".nt");
    // The final name appears only after generation and the move, so an existing path is taken as
    // complete and not checked further.
    if (!FileExists(path)) {
        GenerateNTriples(path + ".part", statements);
        MoveFileTo(path + ".part", path);
    }
    return path;
}

std::string GeneratedClassedFile(std::int64_t subjects, std::int64_t per_subject, bool shuffled) {
    const std::string path =
        TempPath("trivanta-bench-classed-" + std::to_string(subjects) + "x" +
                 std::to_string(per_subject) + (shuffled ? "-shuffled" : "-ordered") + ".nt");
    if (!FileExists(path)) {
        GenerateClassedNTriples(path + ".part", subjects, per_subject, shuffled);
        MoveFileTo(path + ".part", path);
    }
    return path;
}

std::int64_t PeakMemoryBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, hence the factor of 1024.
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace trivanta::bench
