#!/usr/bin/env bash
# Installs what the build needs, builds everything (warnings are errors) and runs every test, headless. Then the
# sanitizer build runs every test again under AddressSanitizer and UBSan: the hostile, truncation, corruption and
# contract tests (label "hostile", `ctest --preset asan -L hostile` for those alone) and every fuzz target's
# corpus (label "fuzz") among them. Where clang is installed, each libFuzzer target gets a short run
# (PLOTWAVE_FUZZ_SECONDS each, default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake --preset default -DPLOTWAVE_WERROR=ON
cmake --build --preset default
ctest --preset default

cmake --preset asan
cmake --build --preset asan
ctest --preset asan

if command -v clang++ >/dev/null; then
  cmake --preset clang -DPLOTWAVE_TESTS=OFF -DPLOTWAVE_BENCH=OFF
  cmake --build --preset clang
  scripts/fuzz.sh build/clang "${PLOTWAVE_FUZZ_SECONDS:-20}"
fi
