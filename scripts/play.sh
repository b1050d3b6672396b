#!/usr/bin/env bash
# Installs what is missing, builds the game and its assets (nothing else: no
# tests), and starts it. Arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target grimvale assets
exec ./build/bin/grimvale "$@"
