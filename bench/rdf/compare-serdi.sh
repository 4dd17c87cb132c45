#!/bin/sh
# Peer comparison: rdfcat against serdi (Debian package "serdi"), N-Triples
# to N-Triples into /dev/null on the same generated file, runs alternating.
# Prints each tool's statements per second and the ratio rdfcat / serdi.
#
#   bench/rdf/compare-serdi.sh [BUILD_DIR] [STATEMENTS] [RUNS]
#
# BUILD_DIR is a Release build holding rdfcat and bench/rdf/rdf_generate.
set -eu
build=${1:-build-release}
statements=${2:-1000000}
runs=${3:-5}
rdfcat="$build/rdfcat"
generate="$build/bench/rdf/rdf_generate"
if ! command -v serdi >/dev/null 2>&1; then
    echo "serdi is not installed (apt-get install serdi)" >&2
    exit 2
fi
for tool in "$rdfcat" "$generate"; do
    [ -x "$tool" ] || { echo "missing $tool: build targets rdfcat and rdf_generate" >&2; exit 2; }
done
file="${TMPDIR:-/tmp}/trivanta-bench-$statements.nt"
[ -f "$file" ] || "$generate" "$file" "$statements"

# Seconds one command takes, with a resolution of nanoseconds.
elapsed() {
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    awk "BEGIN { print $end - $start }"
}

rdfcat_total=0
serdi_total=0
run=1
while [ "$run" -le "$runs" ]; do
    rdfcat_time=$(elapsed "$rdfcat" "$file")
    serdi_time=$(elapsed serdi -i ntriples -o ntriples "$file")
    printf 'run %d: rdfcat %.3f s, serdi %.3f s\n' "$run" "$rdfcat_time" "$serdi_time"
    rdfcat_total=$(awk "BEGIN { print $rdfcat_total + $rdfcat_time }")
    serdi_total=$(awk "BEGIN { print $serdi_total + $serdi_time }")
    run=$((run + 1))
done
rdfcat_rate=$(awk "BEGIN { print $statements * $runs / $rdfcat_total }")
serdi_rate=$(awk "BEGIN { print $statements * $runs / $serdi_total }")
printf 'rdfcat: %.0f statements/s\nserdi:  %.0f statements/s\nratio rdfcat/serdi: %.2f\n' \
    "$rdfcat_rate" "$serdi_rate" "$(awk "BEGIN { print $rdfcat_rate / $serdi_rate }")"
