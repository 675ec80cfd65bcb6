#!/usr/bin/env bash
# Installs what the build needs, builds the player and runs it. Extra arguments go to `plotwave`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target plotwave
exec build/default/src/main/plotwave "$@"
