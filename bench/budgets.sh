#!/bin/sh
# The speed and memory budgets in one run, each beside its peer: the whole
# path from N-Triples to a script against serdi's parse of the same file
# (1 M and 8 M statements, with trivanta's peak memory), RDF/XML against
# rapper, and Append into the TDS stand-in by bulk copy against the array
# path (rows per second, round trips per 1,000 rows); the same against a
# real server when TRIVANTA_TEST_MSSQL names one. Budgets: whole path at
# least 1.0 times serdi, peak below 50 MiB; RDF/XML at least 3 times
# rapper; bulk at least 5 times the arrays.
# Usage: bench/budgets.sh [BUILD_DIR]   (a Release build with benchmarks)
set -eu
BUILD_DIR=${1:-build-release}
"$BUILD_DIR/bench/app/whole_path_bench" --benchmark_filter=WholePathVsSerdi
"$BUILD_DIR/bench/rdf/rdf_syntax_bench" --benchmark_filter=RdfXmlAgainstRapper
"$BUILD_DIR/bench/mssql/trivanta_mssql_writer_bench" \
    --benchmark_filter='AppendBulkCopy|AppendArrayBatches|RealServer'
