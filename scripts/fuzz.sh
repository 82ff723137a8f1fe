#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`) and runs every target for
# SECONDS (default 60), all at once, using every core; fails on any crash,
# leak, time-out, out-of-memory or sanitizer report. See docs/fuzzing.md.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Corpora grow across runs in build-fuzz/fuzz/corpus/<target>; each run keeps
# its logs, findings and figures in build-fuzz/fuzz/runs/<time>/, and adds
# its figures to build-fuzz/fuzz/history.tsv.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bridge_documents archives descriptors pictures cipher cli_lines)
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi

bash scripts/setup.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target lumek_fuzzers -j "$(nproc)"

root=$PWD
bin=$root/build-fuzz/bin
work=$root/build-fuzz/fuzz
run=$work/runs/$(date +%Y%m%d-%H%M%S)
mkdir -p "$run"

# Export documents name the folders their frames go to, "/" among them. As
# root the targets therefore run as nobody, so that no input can write
# outside the places anyone may write to.
as_user=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

# Where the targets run: the tree itself, or, when nobody cannot reach it
# (a clone inside a private folder such as a home folder or mktemp -d), a
# copy of what they read and write in a folder of its own, whose corpora
# and findings come back when the run ends.
corpora=$work/corpus seeds=$work/seeds regressions=$root/tests/fuzz-regressions dictionaries=$root/fuzz/dictionaries
live=$run
stage=
if [ ${#as_user[@]} -gt 0 ] && ! "${as_user[@]}" test -x "$bin/${targets[0]}_fuzzer" -a -r "$work/seeds" 2>/dev/null; then
  stage=$(mktemp -d "${TMPDIR:-/tmp}/lumek-fuzz-run.XXXXXX")
  trap 'rm -rf "$stage"' EXIT
  chmod 0755 "$stage"
  mkdir -p "$stage/bin" "$work/corpus" "$regressions" "$dictionaries"
  cp "$bin"/*_fuzzer "$stage/bin/"
  cp -r "$work/corpus" "$stage/corpus" && cp -r "$work/seeds" "$stage/seeds"
  cp -r "$regressions" "$stage/regressions" && cp -r "$dictionaries" "$stage/dictionaries"
  bin=$stage/bin corpora=$stage/corpus seeds=$stage/seeds regressions=$stage/regressions
  dictionaries=$stage/dictionaries live=$stage/run
  echo "fuzz: nobody cannot reach $root; the targets run in $stage"
fi

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export MESA_SHADER_CACHE_DISABLE=true
for symbolizer in /usr/lib/llvm-14/bin/llvm-symbolizer "$(command -v llvm-symbolizer || true)"; do
  if [ -x "$symbolizer" ]; then export ASAN_SYMBOLIZER_PATH=$symbolizer; break; fi
done

# Cores are shared out in the order above: the slow targets get the spare ones.
cores=$(nproc)
count=${#targets[@]}
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' INT TERM
for index in "${!targets[@]}"; do
  target=${targets[$index]}
  [ -x "$bin/${target}_fuzzer" ] || { echo "fuzz: no target $target" >&2; exit 2; }
  workers=$(( cores / count + (index < cores % count ? 1 : 0) ))
  [ "$workers" -ge 1 ] || workers=1
  mkdir -p "$corpora/$target" "$live/$target/findings" "$run/$target"
  inputs=("$corpora/$target" "$seeds/$target")
  [ -d "$regressions/$target" ] && inputs+=("$regressions/$target")
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$live/$target/findings/")
  [ -f "$dictionaries/$target.dict" ] && options+=(-dict="$dictionaries/$target.dict")
  for worker in $(seq 1 "$workers"); do mkdir -p "$live/$target/scratch-$worker"; done
  [ ${#as_user[@]} -eq 0 ] || chown -R nobody:nogroup "$corpora/$target" "$live/$target"
  for worker in $(seq 1 "$workers"); do
    # Each worker runs in its own scratch folder, its working directory.
    scratch=$live/$target/scratch-$worker
    (cd "$scratch" && HOME=$scratch TMPDIR=$scratch exec "${as_user[@]}" "$bin/${target}_fuzzer" \
        "${options[@]}" "${inputs[@]}") >"$run/$target/worker-$worker.log" 2>&1 &
    pids+=($!)
  done
  echo "fuzz: $target on $workers core(s) for ${seconds}s"
done

failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

# Each corpus is merged into the smallest set of its inputs that keeps its
# coverage, so that the next run does not spend its time replaying it.
pids=()
for target in "${targets[@]}"; do
  merged=$corpora/$target.merging
  rm -rf "$merged" && mkdir -p "$merged"
  [ ${#as_user[@]} -eq 0 ] || chown nobody:nogroup "$merged"
  scratch=$live/$target/scratch-1
  (cd "$scratch" && HOME=$scratch TMPDIR=$scratch "${as_user[@]}" "$bin/${target}_fuzzer" -merge=1 -timeout=10 \
      -rss_limit_mb=2048 "$merged" "$corpora/$target" >"$run/$target/merge.log" 2>&1 &&
    rm -rf "$corpora/$target" && mv "$merged" "$corpora/$target") &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
rm -rf "$corpora"/*.merging
if [ -n "$stage" ]; then
  for target in "${targets[@]}"; do
    rm -rf "$work/corpus/$target" && cp -r "$corpora/$target" "$work/corpus/$target"
    cp -r "$live/$target/findings" "$run/$target/"
  done
fi
trap - INT TERM

# Figures per target: executions (all workers), their rate, the merged
# corpus and the coverage the fullest worker reached (code edges, features).
summary=$run/summary.tsv
printf '%s\t' target seconds workers execs execs_per_s corpus_files corpus_kb cov ft peak_rss_mb >"$summary"
printf 'findings\n' >>"$summary"
for target in "${targets[@]}"; do
  logs=("$run/$target"/worker-*.log)
  execs=$(cat "${logs[@]}" | sed -n 's/^stat::number_of_executed_units: //p' | awk '{s += $1} END {print s + 0}')
  rss=$(cat "${logs[@]}" | sed -n 's/^stat::peak_rss_mb: *\([0-9]*\).*/\1/p' | sort -n | tail -1)
  read -r cov ft < <(cat "${logs[@]}" | sed -n 's/.*cov: \([0-9]*\) ft: \([0-9]*\).*/\1 \2/p' | sort -n -k1,1 -k2,2 |
    tail -1) || true
  files=$(find "$work/corpus/$target" -type f | wc -l)
  kb=$(find "$work/corpus/$target" -type f -printf '%s\n' | awk '{s += $1} END {print int(s / 1024)}')
  findings=$(find "$run/$target/findings" -type f \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  # A sanitizer report or broken invariant that left no input behind still counts.
  if grep -lE 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|fuzz finding:' "${logs[@]}" >/dev/null; then
    [ "$findings" -gt 0 ] || findings=1
  fi
  [ "$findings" -eq 0 ] || failed=1
  workers=${#logs[@]}
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$target" "$seconds" "$workers" "$execs" \
    "$(( execs / seconds ))" "$files" "$kb" "${cov:-0}" "${ft:-0}" "${rss:-0}" "$findings" >>"$summary"
done
[ -f "$work/history.tsv" ] || head -1 "$summary" | sed 's/^/run\t/' >"$work/history.tsv"
tail -n +2 "$summary" | sed "s|^|$(basename "$run")\t|" >>"$work/history.tsv"
if command -v column >/dev/null; then column -t -s $'\t' "$summary"; else cat "$summary"; fi

# The scratch folders hold only what the last inputs left.
rm -rf "$run"/*/scratch-*
if [ "$failed" -ne 0 ]; then
  echo "fuzz: FINDINGS - see $run/*/findings and the worker logs there" >&2
  find "$run" -path '*/findings/*' -type f >&2
  exit 1
fi
echo "fuzz: no findings ($run)"
