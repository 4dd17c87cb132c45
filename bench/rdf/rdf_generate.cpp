// rdf_generate FILE STATEMENTS: writes the benchmarks' N-Triples file, for
// the peer comparison and for runs on files larger than the benchmarks make.

#include <cstdio>
#include <string>

#include "nt_generator.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: rdf_generate FILE STATEMENTS\n", stderr);
        return 2;
    }
    trivanta::bench::GenerateNTriples(argv[1], std::stoll(argv[2]));
    return 0;
}
