#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and fuzzes each for a
# bounded time with a fixed seed: scripts/fuzz.sh [SECONDS_PER_TARGET] (default 30).
# Seeds come from tests/fuzz/corpus/TARGET/; findings (crash-*, timeout-*) are
# written to build-fuzz/findings/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-30}
dir=build-fuzz

if [ ! -f "$dir/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
targets=(fuzz_stamp_serial)
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"

mkdir -p "$dir/findings"
for target in "${targets[@]}"; do
    echo "== fuzzing $target for ${seconds}s"
    options=(-seed=1 -max_len=4096 -max_total_time="$seconds" -print_final_stats=1
             -artifact_prefix="$dir/findings/$target-")
    [ -f "tests/fuzz/$target.dict" ] && options+=(-dict="tests/fuzz/$target.dict")
    # New inputs go to the scratch corpus; the committed seeds are only read.
    corpus=("$dir/corpus/$target")
    mkdir -p "${corpus[0]}"
    [ -d "tests/fuzz/corpus/$target" ] && corpus+=("tests/fuzz/corpus/$target")
    "$dir/$target" "${options[@]}" "${corpus[@]}"
done
