#!/usr/bin/env bash
# Builds Lumivex (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
bash scripts/install-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target lumivex
exec ./build/bin/lumivex "$@"
