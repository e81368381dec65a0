#!/usr/bin/env bash
# zorvi-cli picture against its run: the run alone (the reference), then the same run with its
# picture written as BMP and as PNG, alternately, several times; wall-clock and processor time
# (user + system) of each whole command, and what the picture adds over the run as a multiple of
# the run. The machine being shared, compare within one invocation.
#
#   bench/bench_picture_file.sh CLI [repetitions] [lattice] [mode] [picture options...]
#   e.g. bench/bench_picture_file.sh build/ci/cli/zorvi-cli 3 honeycomb site --dual
set -euo pipefail
cli=${1:?the zorvi-cli to measure}
reps=${2:-3}
lattice=${3:-square}
mode=${4:-bond}
shift $(($# < 4 ? $# : 4))
run=(--lattice "$lattice" --mode "$mode" --size 10000 --prob 0.5 --seed 7)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen
measure() {  # prints "wall cpu"
    /usr/bin/time -f "%e %U %S" -o "$dir/t" "$@" >/dev/null 2>&1
    awk '{ printf "%.2f %.2f", $1, $2 + $3 }' "$dir/t"
}
echo "$lattice $mode, N = 10000, unit length 1 $*"
printf "%-5s %8s %8s %8s %8s %8s %8s %10s %10s\n" rep "run s" "run cpu" "bmp s" "bmp cpu" \
    "png s" "png cpu" "bmp-run/run" "png-run/run"
for r in $(seq "$reps"); do
    read -r rw rc <<<"$(measure "$cli" run "${run[@]}")"
    read -r bw bc <<<"$(measure "$cli" picture "${run[@]}" --unit-length 1 "$@" --out "$dir/p.bmp")"
    rm -f "$dir/p.bmp"
    read -r pw pc <<<"$(measure "$cli" picture "${run[@]}" --unit-length 1 "$@" --out "$dir/p.png")"
    rm -f "$dir/p.png"
    printf "%-5s %8s %8s %8s %8s %8s %8s %10.2f %10.2f\n" "$r" "$rw" "$rc" "$bw" "$bc" "$pw" "$pc" \
        "$(echo "($bw - $rw) / $rw" | bc -l)" "$(echo "($pw - $rw) / $rw" | bc -l)"
done
