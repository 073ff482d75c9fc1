#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a normal build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer (halting on the first error);
# then fuzzes the parsers of user files briefly with a fixed seed, and compiles
# what only a Windows build compiles (scripts/check-windows.py).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
./scripts/install-deps.sh

status=0
run_suite() {
    local dir=$1
    shift
    ./scripts/build.sh "$dir" "$@"
    echo "== tests in $dir"
    if ! ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600; then
        status=1
    fi
}

run_suite build
run_suite build-asan -DVEXON_SANITIZE=ON
if ! ./scripts/fuzz.sh 60; then
    status=1
fi
echo "== Windows sources"
./scripts/check-windows.py build-windows-check || status=1
exit $status
