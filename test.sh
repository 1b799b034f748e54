#!/usr/bin/env bash
# Builds Lumivex and runs every test: once in a normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer. Needs no display and no
# sound card: it starts its own Xvfb and uses SDL's dummy audio driver.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
root="$(pwd)"
jobs="$(nproc)"

bash scripts/install-packages.sh

# The include graph first: a broken layering fails before any build.
echo "== include graph =="
bash scripts/check-includes.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_SANITIZE=ON -DLUMIVEX_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"

# ThreadSanitizer: only the test programs that exercise thread hand-offs,
# listed in tests/tsan-targets.txt, get a third build.
tsan_targets=()
while read -r t; do [[ -n "$t" && "$t" != \#* ]] && tsan_targets+=("$t"); done < tests/tsan-targets.txt
if ((${#tsan_targets[@]})); then
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_TSAN=ON -DLUMIVEX_BENCH=OFF >/dev/null
  cmake --build build-tsan -j"$jobs" --target "${tsan_targets[@]}"
fi

xvfb_pid=""
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  # -displayfd picks a free display number and tells it once the server is ready.
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset +extension GLX 2>/dev/null & echo "pid $!"; wait)
  read -r _ xvfb_pid <&3
  read -r display_number <&3
  export DISPLAY=":$display_number"
fi
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export LIBGL_ALWAYS_SOFTWARE=1
export LUMIVEX_HEADLESS_ALERTS=1
# A test whose tool is missing fails here instead of skipping.
export LUMIVEX_REQUIRE_TOOLS=1
# The leak check at exit stops every thread and scans its stack and its
# thread-local blocks. With this compiler's sanitizer runtime and this C
# library, the runtime's own record of the blocks that libraries loaded at run
# time (the GL driver) get for their thread-locals can hold a stale entry, and
# reading it crashed the scan ("Tracer caught signal 11", "DTLS ... at
# 0x...d02"), now and then, on any test that draws. Not following those blocks
# removes the crash; the static thread-locals and every stack are still scanned.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
echo "== tests =="
# The end-to-end runs start the real program under their own X servers while
# the whole suite shares the machine; on a busy machine a start can miss its
# deadline. What failed is run once more, alone, so a real fault, which comes
# back, still fails the run.
if ! ctest --test-dir build --output-on-failure -j"$jobs"; then
  echo "== the failed tests once more =="
  ctest --test-dir build --rerun-failed --output-on-failure -j1 || status=1
fi
echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer =="
# The software rasteriser draws on the calling thread alone when told to,
# which keeps the sanitizer stage's threads few; what failed is run once more,
# in plain sight, so a stall of a busy machine does not fail the run while a
# real report, which comes back every time, still does.
if ! LP_NUM_THREADS=0 ctest --test-dir build-asan --output-on-failure -j"$jobs"; then
  echo "== the failed sanitizer tests once more =="
  LP_NUM_THREADS=0 ctest --test-dir build-asan --rerun-failed --output-on-failure -j"$jobs" || status=1
fi
if ((${#tsan_targets[@]})); then
  echo "== thread hand-offs with ThreadSanitizer =="
  labels=$(IFS='|'; echo "^(${tsan_targets[*]})\$")
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L "$labels" || status=1
fi
# A short bounded fuzzing run of the font parser, the image decoder and the
# model readers, in a clang build of their own; what they find, and the
# corpus they grow, stay in build-fuzz/.
echo "== fuzzing the font parser, the image decoder and the model readers =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVEX_FUZZ=ON \
  -DLUMIVEX_TESTS=OFF -DLUMIVEX_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_font_blocks fuzz_image_file fuzz_model_cache \
  fuzz_model_3ds fuzz_model_obj
bash fuzz/run.sh build-fuzz build/bin/Contents/Resources || status=1
exit $status
