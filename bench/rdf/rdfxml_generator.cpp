/*
 * Writes an RDF/XML document one person at a time after the kHead prologue until the running
 * statement count reaches the target. AppendPerson returns how many statements its block yields,
 * GenerateRdfXml sums them, flushes the text past 1 MiB and closes the rdf:RDF element, and
 * GeneratedRdfXmlFile keeps the result under the system temp directory, built once through a .part
 * file.
 */
#include "rdfxml_generator.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/files.h"

namespace trivanta::bench {
namespace {

constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
    "         xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\"\n"
    "         xmlns:foaf=\"http://xmlns.com/foaf/0.1/\"\n"
    "         xmlns:dc=\"http://purl.org/dc/terms/\"\n"
    "         xmlns:ex=\"http://example.org/ontology#\"\n"
    "         xml:base=\"http://example.org/data/\">\n";

// One person with an address and a friend; returns its statements.
std::int64_t AppendPerson(std::string& out, std::int64_t index) {
    const std::string id = std::to_string(index);
    out += "  <foaf:Person rdf:about=\"person/" + id + "\">\n    <foaf:name>Person " + id +
           "</foaf:name>\n    <rdfs:label xml:lang=\"en\">Person number " + id +
           "</rdfs:label>\n    <rdfs:label xml:lang=\"fr\">Personne num\xC3\xA9ro " + id +
           "</rdfs:label>\n    <ex:age rdf:datatype=\"http://www.w3.org/2001/XMLSchema#integer\">" +
           std::to_string(index % 90) +
           "</ex:age>\n    <dc:created "
           "rdf:datatype=\"http://www.w3.org/2001/XMLSchema#dateTime\">2024-0" +
           std::to_string(index % 9 + 1) + "-1" + std::to_string(index % 10) +
           "T10:00:00Z</dc:created>\n    <foaf:knows rdf:resource=\"person/" +
           std::to_string(index + 1) + "\"/>\n    <foaf:knows rdf:nodeID=\"friend" + id +
           "\"/>\n    <ex:address>\n      <ex:Address rdf:about=\"http://example.org/address/" +
           id + "\">\n        <ex:city>Z\xC3\xBCrich</ex:city>\n        <ex:postcode>80" +
           std::to_string(index % 100) +
           "</ex:postcode>\n      </ex:Address>\n    </ex:address>\n    <ex:note>A note &amp; "
           "&lt;marks&gt; for " +
           id + "</ex:note>\n";
    // Thirteen statements: the Person type, name, two labels, age, created, two knows links, the
    // address link, the Address type, city, postcode and note.
    std::int64_t statements = 13;
    if (index % 10 == 0) {
        out +=
            "    <ex:contact rdf:parseType=\"Resource\">\n      <foaf:mbox "
            "rdf:resource=\"mailto:person" +
            id + "@example.org\"/>\n      <ex:phone>+41 44 " + id +
            "</ex:phone>\n    </ex:contact>\n";
        // The parseType Resource block adds the contact link to a blank node plus its mbox and
        // phone.
        statements += 3;
    }
    if (index % 20 == 0) {
        out +=
            "    <ex:tags rdf:parseType=\"Collection\">\n      <rdf:Description "
            "rdf:about=\"tag/a\"/>\n      <rdf:Description rdf:about=\"tag/b\"/>\n    "
            "</ex:tags>\n";
        // The two-item Collection gives the tags link plus rdf:first and rdf:rest for each list
        // node, five in all.
        statements += 5;
    }
    if (index % 50 == 0) {
        out +=
            "    <ex:bio rdf:parseType=\"Literal\"><p "
            "xmlns=\"http://www.w3.org/1999/xhtml\">Born in <b>Z\xC3\xBCrich</b>.</p></ex:bio>\n";
        statements += 1;
    }
    out += "  </foaf:Person>\n  <rdf:Description rdf:nodeID=\"friend" + id + "\" foaf:nick=\"nick" +
           id +
           "\">\n    <rdf:type rdf:resource=\"http://xmlns.com/foaf/0.1/Person\"/>\n  "
           "</rdf:Description>\n";
    // The 2 counts the friend description's foaf:nick attribute and its rdf:type; index 0 meets
    // every condition and yields 13 + 3 + 5 + 1 + 2 = 24, index 1 only 15.
    return statements + 2;
}

}  // namespace

std::int64_t GenerateRdfXml(const std::string& path, std::int64_t statements) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("Cannot write " + path);
    }
    std::string text = kHead;
    std::int64_t written = 0;
    // The loop stops after the first person that reaches the target, so the file can overshoot:
    // asking for 30 writes persons 0 and 1, 39 statements, while asking for 0 writes an empty
    // rdf:RDF.
    for (std::int64_t index = 0; written < statements; ++index) {
        written += AppendPerson(text, index);
        if (text.size() > (1 << 20)) {
            std::fwrite(text.data(), 1, text.size(), file);
            text.clear();
        }
    }
    text += "</rdf:RDF>\n";
    std::fwrite(text.data(), 1, text.size(), file);
    // Checking fclose catches write errors that surface only when the buffered data is flushed.
    if (std::fclose(file) != 0) {
        throw std::runtime_error("Cannot write " + path);
    }
    return written;
}

std::string GeneratedRdfXmlFile(std::int64_t statements) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("trivanta-bench-" + std::to_string(statements) + ".rdf"))
                                 .string();
    if (!FileExists(path)) {
        GenerateRdfXml(path + ".part", statements);
        MoveFileTo(path + ".part", path);
    }
    return path;
}

}  // namespace trivanta::bench
