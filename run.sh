#!/usr/bin/env bash
# Builds Lumivex (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
bash scripts/install-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The theme browser's previews are rendered with the program; a build
# configured without the benchmarks has no renderer for them. The list is
# read whole: a grep that stopped at the first match would end the listing
# with a broken pipe, which pipefail counts as no match.
targets=(lumivex)
if cmake --build build --target help 2>/dev/null | grep -w previews >/dev/null; then targets+=(previews); fi
cmake --build build -j"$(nproc)" --target "${targets[@]}"
exec ./build/bin/lumivex "$@"
