// rdf_generate FILE STATEMENTS [rdfxml]: writes the benchmarks' N-Triples
// file, or their RDF/XML file, for the peer comparisons and for runs on
// files larger than the benchmarks make.

#include <cstdio>
#include <string>

#include "nt_generator.h"
#include "rdfxml_generator.h"

int main(int argc, char** argv) {
    const bool rdfxml = argc == 4 && std::string(argv[3]) == "rdfxml";
    if (argc != 3 && !rdfxml) {
        std::fputs("Usage: rdf_generate FILE STATEMENTS [rdfxml]\n", stderr);
        return 2;
    }
    if (rdfxml) {
        trivanta::bench::GenerateRdfXml(argv[1], std::stoll(argv[2]));
    } else {
        trivanta::bench::GenerateNTriples(argv[1], std::stoll(argv[2]));
    }
    return 0;
}
