#!/usr/bin/env bash
# zorvi-cli sweep: its contract (options, outputs, exit codes) and its agreement with runs.
set -u
cli="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "$0")/../support/checks.sh"

# One realisation at every p is the run with that seed and p: span_tb is the run's spanning.
agree() {  # agree LATTICE MODE SIZE SEED
    "$cli" sweep --lattice "$1" --mode "$2" --size "$3" --runs 1 --seed "$4" \
        --prob-from 0.2 --prob-to 0.8 --prob-step 0.05 --json > "$tmp/one.json" || return 1
    python3 - "$cli" "$1" "$2" "$3" "$4" "$tmp/one.json" <<'PY'
import json, subprocess, sys
cli, lattice, mode, size, seed, path = sys.argv[1:]
sweep = json.load(open(path))
assert len(sweep["points"]) == 13, len(sweep["points"])
for pt in sweep["points"]:
    run = json.loads(subprocess.check_output([cli, "run", "--lattice", lattice, "--mode", mode,
        "--size", size, "--seed", seed, "--prob", repr(pt["p"]), "--json"]))
    if pt["span_tb"] != (1 if run["spanning"] else 0):
        sys.exit(f"p {pt['p']}: span_tb {pt['span_tb']}, run spanning {run['spanning']}")
    if mode == "site" and round(pt["clusters_per_site"] * sweep["sites"]) != run["clusters"]:
        sys.exit(f"p {pt['p']}: clusters differ")
PY
}
for c in "square site 12 5" "square bond 9 6" "carpet site 13 7" "carpet bond 10 -8" \
         "triangular site 11 9" "triangular bond 8 10" "honeycomb site 7 11" "honeycomb bond 6 4294967295"; do
    check "span_tb is the run's spanning: $c" agree $c
done

out=$("$cli" sweep --lattice triangular --mode bond --size 20 --runs 7 --seed 3 --points 5 --json)
check "json fields" python3 -c "
import json, sys
d = json.loads(sys.argv[1])
assert list(d) == ['lattice', 'mode', 'size', 'runs', 'seed', 'sites', 'threshold', 'points', 'seconds'], list(d)
assert (d['lattice'], d['mode'], d['size'], d['runs'], d['seed']) == ('triangular', 'bond', 20, 7, 3)
assert d['sites'] == 441
assert list(d['threshold']) == ['mean', 'stddev', 'ci95'] and len(d['threshold']['ci95']) == 2
lo, hi = d['threshold']['ci95']; assert lo < d['threshold']['mean'] < hi
names = ['span_tb', 'span_lr', 'span_any', 'span_both', 'p_inf', 'mean_size', 'clusters_per_site']
assert list(d['points'][0]) == ['p'] + [n + s for n in names for s in ('', '_se')]
assert [p['p'] for p in d['points']] == [0, 0.25, 0.5, 0.75, 1]
assert d['points'][0]['clusters_per_site'] == 1 and d['points'][-1]['p_inf'] == 1
" "$out"

"$cli" sweep --lattice square --mode site --size 10 --runs 3 --seed 1 --prob-from 0.5 \
    --prob-to 0.7 --prob-step 0.05 --csv "$tmp/t.csv" > "$tmp/summary.txt"
check "csv header" test "$(head -1 "$tmp/t.csv")" = "p,span_tb,span_tb_se,span_lr,span_lr_se,span_any,span_any_se,span_both,span_both_se,p_inf,p_inf_se,mean_size,mean_size_se,clusters_per_site,clusters_per_site_se"
check "csv rows" test "$(wc -l < "$tmp/t.csv")" = 6
check "csv p column" test "$(cut -d, -f1 "$tmp/t.csv" | tail -n +2 | tr '\n' ' ')" = "0.5 0.55 0.6 0.65 0.7 "

# Without the new options the outputs are byte for byte those of the recorded files (made
# before the susceptibility and the torus came), apart from seconds.
golden="$(dirname "$0")/golden"
"$cli" sweep --lattice triangular --mode site --size 12 --runs 9 --seed 17 --prob-from 0.4 \
    --prob-to 0.6 --prob-step 0.05 --csv "$tmp/g.csv" | grep -v '^seconds' > "$tmp/g.txt"
check "summary as recorded" cmp "$tmp/g.txt" "$golden/sweep-triangular-site.txt"
check "csv as recorded" cmp "$tmp/g.csv" "$golden/sweep-triangular-site.csv"
"$cli" sweep --lattice square --mode bond --size 10 --runs 5 --seed -3 --points 6 --json |
    sed 's/, "seconds": [0-9.e+-]*}$/}/' > "$tmp/g.json"
check "json as recorded" cmp "$tmp/g.json" "$golden/sweep-square-bond.json"

# --susceptibility adds S and its error after mean_size everywhere, and nothing else.
"$cli" sweep --lattice triangular --mode site --size 12 --runs 9 --seed 17 --prob-from 0.4 \
    --prob-to 0.6 --prob-step 0.05 --csv "$tmp/s.csv" --susceptibility > "$tmp/s.txt"
check "susceptibility columns" python3 - "$tmp/s.csv" "$tmp/g.csv" <<'PY'
import csv, sys
with_s = list(csv.DictReader(open(sys.argv[1])))
plain = list(csv.DictReader(open(sys.argv[2])))
names = list(with_s[0])
assert names[names.index('mean_size_se') + 1:][:2] == ['susceptibility', 'susceptibility_se'], names
for a, b in zip(with_s, plain):
    assert {k: v for k, v in a.items() if not k.startswith('susceptibility')} == b
    assert float(a['susceptibility']) > 0 and float(a['susceptibility_se']) > 0
PY
check "susceptibility in the summary" grep -q 'mean_size  susceptibility  clusters/site' "$tmp/s.txt"
check "help tells mean_size from susceptibility" bash -c "'$cli' sweep --help | grep -q 'S = sum of s^2 / sum of s'"

# --thresholds: one line per realisation with every way's step and p, their summary in the
# text and the JSON, and the sweep's threshold among them; --canonical adds its columns after
# all others and changes none of them.
"$cli" sweep --lattice square --mode site --size 15 --runs 40 --seed 8 --points 6 \
    --thresholds "$tmp/first.csv" --canonical --csv "$tmp/can.csv" --json > "$tmp/first.json"
"$cli" sweep --lattice square --mode site --size 15 --runs 40 --seed 8 --points 6 \
    --csv "$tmp/plain.csv" > /dev/null
check "thresholds file, summary and canonical columns" python3 - "$tmp" <<'PY'
import csv, json, sys, statistics
tmp = sys.argv[1]
rows = list(csv.DictReader(open(f"{tmp}/first.csv")))
assert len(rows) == 40 and [r["run"] for r in rows] == [str(k) for k in range(40)]
assert rows[3]["seed"] == "11"
d = json.load(open(f"{tmp}/first.json"))
t = d["thresholds"]
assert t["elements"] == 256, t
for way in ("span_tb", "span_lr", "span_any", "span_both"):
    ps = [float(r[way + "_p"]) for r in rows]
    assert all(0 < int(r[way + "_step"]) <= 256 for r in rows)
    assert abs(t[way]["mean"] - statistics.mean(ps)) < 1e-12, way
    assert abs(t[way]["median"] - statistics.median(ps)) < 1e-12, way
    assert abs(t[way]["stddev"] - statistics.stdev(ps)) < 1e-12, way
for r in rows:
    assert r["span_any_p"] == min(r["span_tb_p"], r["span_lr_p"], key=float)
    assert r["span_both_p"] == max(r["span_tb_p"], r["span_lr_p"], key=float)
assert abs(t["span_tb"]["mean"] - d["threshold"]["mean"]) < 1e-12
can, plain = list(csv.DictReader(open(f"{tmp}/can.csv"))), list(csv.DictReader(open(f"{tmp}/plain.csv")))
names = list(can[0])
assert names[:len(plain[0])] == list(plain[0]) and names[len(plain[0]):][:2] == ["span_tb_canonical", "span_tb_canonical_se"], names
for a, b in zip(can, plain):
    assert {k: a[k] for k in b} == b
    s, c = float(a["span_any"]), float(a["span_any_canonical"])
    assert 0 <= c <= 1 and abs(c - s) <= 4 * (float(a["span_any_se"]) + float(a["span_any_canonical_se"])) + 0.05
PY
"$cli" sweep --lattice square --mode site --size 9 --runs 5 --seed 2 --boundary periodic \
    --thresholds "$tmp/wrap.csv" > "$tmp/wrap.txt"
# Canonical P-infinity, sizes and cluster counts after the spanning (wrapping) curves, on the
# torus and on the open lattice alike.
"$cli" sweep --lattice square --mode site --size 9 --runs 5 --seed 2 --boundary periodic \
    --canonical --csv "$tmp/wrap-c.csv" > /dev/null
sizes=',p_inf_canonical,p_inf_canonical_se,mean_size_canonical,mean_size_canonical_se,susceptibility_canonical,susceptibility_canonical_se,clusters_per_site_canonical,clusters_per_site_canonical_se'
check "canonical sizes on the torus and on the open lattice" bash -c "
    head -1 '$tmp/wrap-c.csv' | grep -q ',wrap_both_canonical_se$sizes\$' &&
    head -1 '$tmp/can.csv' | grep -q ',span_both_canonical_se$sizes\$'"
check "torus thresholds" bash -c "head -1 '$tmp/wrap.csv' | grep -q '^run,seed,wrap_v_step,wrap_v_p,wrap_h_step' &&
    grep -q '^  wrap_either ' '$tmp/wrap.txt' && [ \$(wc -l < '$tmp/wrap.csv') -eq 6 ]"
check "thresholds into a missing folder" bash -c "'$cli' sweep --lattice square --mode site --size 8 --runs 2 --thresholds '$tmp/no/such/t.csv' >'$tmp/out' 2>'$tmp/err'; [ \$? -eq 2 ] && grep -q -- --thresholds '$tmp/err'"

# The torus: wrapping in place of spanning, the boundary named in the JSON, and the lattices
# that cannot close refused with the sizes that can.
out=$("$cli" sweep --lattice triangular --mode bond --size 9 --runs 20 --seed 2 --points 5 \
    --boundary periodic --json)
check "torus json" python3 -c "
import json, sys
d = json.loads(sys.argv[1])
assert list(d)[:3] == ['lattice', 'mode', 'boundary'] and d['boundary'] == 'periodic', list(d)
names = ['wrap_h', 'wrap_v', 'wrap_either', 'wrap_both', 'wrap_one', 'p_inf', 'mean_size',
         'susceptibility', 'clusters_per_site']
assert list(d['points'][0]) == ['p'] + [n + s for n in names for s in ('', '_se')]
first, last = d['points'][0], d['points'][-1]
assert first['wrap_either'] == 0 and last['wrap_both'] == 1 and last['wrap_one'] == 0
assert 0 < d['threshold']['mean'] < 1
" "$out"
check "torus summary" bash -c "'$cli' sweep --lattice square --mode site --size 9 --runs 3 --boundary periodic |
    grep -q 'on the torus' "
refused() {  # refused WORDS ARGS...: exit 2 and a message holding WORDS
    "$cli" sweep "${@:2}" > "$tmp/out" 2> "$tmp/err"
    [ $? -eq 2 ] && [ ! -s "$tmp/out" ] && grep -q "$1" "$tmp/err"
}
check "even triangular torus" refused "63 or 65" --lattice triangular --mode site --size 64 \
    --runs 2 --boundary periodic
check "even honeycomb torus" refused "N must be odd" --lattice honeycomb --mode bond --size 8 \
    --runs 2 --boundary periodic
check "carpet torus" refused "open only" --lattice carpet --mode site --size 27 --runs 2 \
    --boundary periodic
check "unknown boundary" refused "open or periodic" --lattice square --mode site --size 8 \
    --runs 2 --boundary torus

"$cli" sweep --lattice honeycomb --mode site --size 10 --runs 2 > "$tmp/clock.txt"
seed=$(sed -n 's/.*seed \(-\?[0-9]*\) (from the clock).*/\1/p' "$tmp/clock.txt")
check "clock seed printed" test -n "$seed"
a=$("$cli" sweep --lattice honeycomb --mode site --size 10 --runs 2 --seed "$seed" | grep -v '^seconds')
b=$(grep -v '^seconds' "$tmp/clock.txt" | sed 's/ (from the clock)//')
check "a printed seed repeats the sweep" test "$a" = "$b"
"$cli" sweep --lattice square --mode bond --size 30 --runs 40 --seed 1 --threads 2 --progress \
    > /dev/null 2> "$tmp/progress"
check "progress off a terminal: plain lines, at most one per tenth, ending with all done" \
    bash -c "! grep -q \$'\r' '$tmp/progress' && [ \$(wc -l < '$tmp/progress') -le 11 ] &&
             [ \"\$(tail -1 '$tmp/progress')\" = 'sweep: 40 of 40 realisations' ]"
check "help" bash -c "'$cli' sweep --help | grep -q 'span_tb'"
check "run help says what clusters count" bash -c "'$cli' run --help | grep -q 'largest_cluster counts'"

bad() {  # bad ARGS...: exit 2, a message, nothing on standard output, no file
    "$cli" sweep "$@" --csv "$tmp/bad.csv" > "$tmp/out" 2> "$tmp/err"
    [ $? -eq 2 ] && [ ! -s "$tmp/out" ] && [ -s "$tmp/err" ] && [ ! -e "$tmp/bad.csv" ]
}
base=(--lattice square --mode site --size 8 --runs 2)
check "missing --runs" bad --lattice square --mode site --size 8
check "unknown option" bad "${base[@]}" --frobnicate
check "bad lattice" bad --lattice hex --mode site --size 8 --runs 2
check "size 0" bad --lattice square --mode site --size 0 --runs 2
check "runs 0" bad --lattice square --mode site --size 8 --runs 0
check "one point" bad "${base[@]}" --points 1
check "points and range" bad "${base[@]}" --points 5 --prob-from 0 --prob-to 1 --prob-step 0.1
check "incomplete range" bad "${base[@]}" --prob-from 0.2 --prob-to 0.4
check "range past 1" bad "${base[@]}" --prob-from 0.5 --prob-to 1.5 --prob-step 0.1
check "range backwards" bad "${base[@]}" --prob-from 0.5 --prob-to 0.4 --prob-step 0.1
check "zero step" bad "${base[@]}" --prob-from 0.4 --prob-to 0.5 --prob-step 0
check "bad seed" bad "${base[@]}" --seed x
check "bad threads" bad "${base[@]}" --threads 0
check "csv into a missing folder" bash -c "'$cli' sweep ${base[*]} --csv '$tmp/no/such/t.csv' >'$tmp/out' 2>/dev/null; [ \$? -eq 2 ] && [ ! -s '$tmp/out' ]"

finish
