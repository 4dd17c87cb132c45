#!/bin/sh
# Compares the Turtle and RDF/XML parsers with their peers on the files the
# benchmarks generate (a million statements each): rdfcat, serdi and rapper
# each parse a file and write N-Triples to /dev/null; the best of three runs
# counts. Targets: Turtle at least 1.3 times as fast as serdi, RDF/XML at
# least 3 times as fast as rapper. rdf_syntax_bench's BM_RdfXmlAgainstRapper
# measures the RDF/XML ratio by processor time, which a busy machine
# disturbs less.
# Usage: bench/rdf/compare_peers.sh [BUILD_DIR]   (a Release build)
set -eu
BUILD_DIR=${1:-build}
TMP=${TMPDIR:-/tmp}
TTL=$TMP/trivanta-bench-statements.ttl
RDF=$TMP/trivanta-bench-1000000.rdf

# The benchmark writes the Turtle file on its first run.
"$BUILD_DIR/bench/rdf/rdf_syntax_bench" --benchmark_filter='TurtleParse/' >/dev/null
[ -f "$RDF" ] || "$BUILD_DIR/bench/rdf/rdf_generate" "$RDF" 1000000 rdfxml

best() {
    best_time=
    for run in 1 2 3; do
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s.%N)
        elapsed=$(echo "$end - $start" | bc)
        if [ -z "$best_time" ] || [ "$(echo "$elapsed < $best_time" | bc)" -eq 1 ]; then
            best_time=$elapsed
        fi
    done
    echo "$best_time"
}

compare() {
    name=$1 target=$2 ours=$3 theirs=$4 peer=$5
    ratio=$(echo "scale=2; $theirs / $ours" | bc)
    verdict=$(echo "$ratio >= $target" | bc)
    printf '%-8s rdfcat %6.2fs  %-7s %6.2fs  ratio %5s (target %s) %s\n' "$name" "$ours" "$peer" \
        "$theirs" "$ratio" "$target" "$([ "$verdict" -eq 1 ] && echo met || echo MISSED)"
}

ours=$(best "$BUILD_DIR/rdfcat" "$TTL")
theirs=$(best serdi -i turtle -o ntriples "$TTL")
compare Turtle 1.3 "$ours" "$theirs" serdi

ours=$(best "$BUILD_DIR/rdfcat" "$RDF")
theirs=$(best rapper -q -i rdfxml -o ntriples "$RDF")
compare RDF/XML 3 "$ours" "$theirs" rapper
