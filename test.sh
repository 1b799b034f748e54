#!/usr/bin/env bash
# Builds Lumivex and runs every test: once in a normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer. Needs no display and no
# sound card: it starts its own Xvfb and uses SDL's dummy audio driver.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
root="$(pwd)"
jobs="$(nproc)"
# Debian's interpreters and tools, which the packages stage installs, come
# before whatever a developer's shell puts first: a version manager's python3
# shim, say, costs two seconds of processor time at every start, and the
# end-to-end scripts start python3 hundreds of times.
export PATH="/usr/bin:/bin:$PATH"

# Each stage's wall time, and the processor time its programs took (which
# tells what the stage would take on fewer cores), printed as it ends and
# again all together at the end.
stage_names=()
stage_seconds=()
stage_cpu=()
stage_name=""
stage_started=0
stage_cpu_started=0
# The processor seconds of every finished child of this shell so far
# (`times` is read in this shell itself: in a pipe or a command substitution
# it would tell a subshell's).
times_file="$(mktemp)"
children_cpu() {
  times >"$times_file"
  awk 'NR == 2 {
    total = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); total += p[1] * 60 + p[2] }
    printf "%d\n", total
  }' "$times_file"
}
begin_stage() {
  end_stage
  stage_name="$1"
  stage_started=$SECONDS
  children_cpu >"$times_file.start"
  stage_cpu_started=$(cat "$times_file.start")
  echo "== $1 =="
}
end_stage() {
  [[ -n "$stage_name" ]] || return 0
  local took=$((SECONDS - stage_started)) cpu
  children_cpu >"$times_file.end"
  cpu=$(($(cat "$times_file.end") - stage_cpu_started))
  stage_names+=("$stage_name")
  stage_seconds+=("$took")
  stage_cpu+=("$cpu")
  echo "-- $stage_name: $took s, $cpu s of processor time"
  stage_name=""
}

# Configures a build folder: with Ninja, which keeps every core busy to the
# last link, unless the folder was already configured with another generator.
configure() {
  local folder="$1" generator=()
  shift
  [[ -f "$folder/CMakeCache.txt" ]] || generator=(-G Ninja)
  cmake -S . -B "$folder" "${generator[@]}" "$@" >/dev/null
}

begin_stage "packages"
bash scripts/install-packages.sh

# The include graph first: a broken layering fails before any build.
begin_stage "include graph"
bash scripts/check-includes.sh

begin_stage "normal build"
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
begin_stage "sanitizer build"
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_SANITIZE=ON -DLUMIVEX_BENCH=OFF
cmake --build build-asan -j"$jobs"

# ThreadSanitizer: only the test programs that exercise thread hand-offs,
# listed in tests/tsan-targets.txt, get a third build.
tsan_targets=()
while read -r t; do [[ -n "$t" && "$t" != \#* ]] && tsan_targets+=("$t"); done < tests/tsan-targets.txt
if ((${#tsan_targets[@]})); then
  begin_stage "ThreadSanitizer build"
  configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_TSAN=ON -DLUMIVEX_BENCH=OFF
  cmake --build build-tsan -j"$jobs" --target "${tsan_targets[@]}"
fi

xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$times_file" "$times_file".*
}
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
# The panels size themselves by the desktop's scale; the tests' own X servers
# hold no Xft.dpi, and a scale from the developer's shell would resize every panel.
unset GDK_SCALE
# A test whose tool is missing fails here instead of skipping.
export LUMIVEX_REQUIRE_TOOLS=1
# The leak check at exit stops every thread and scans its stack and its
# thread-local blocks. With this compiler's sanitizer runtime and this C
# library, the runtime's own record of the blocks that libraries loaded at run
# time (the GL driver) get for their thread-locals can hold a stale entry, and
# reading it crashed the scan ("Tracer caught signal 11", "DTLS ... at
# 0x...d02"), now and then, on any test that draws. Not following those blocks
# removes the crash; the static thread-locals and every stack are still scanned.
# The quarantine that holds freed memory back to catch a use after its free
# keeps the last 32 MB rather than 256: the GL driver allocates and frees
# large scratch blocks on every draw, and a larger one only has the kernel
# map fresh pages for them (a quarter of a theme test's processor time) and
# doubles every test's memory.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0:quarantine_size_mb=32"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
# Only the end-to-end scripts get a second chance: they start the real
# program under their own X servers while the whole suite shares the machine,
# and on a busy machine a start can miss its deadline. What failed is run once
# more, so a real fault, which comes back, still fails the run, and a script
# that passed only on its rerun is named at the end of every run. Any other
# test that fails once fails the run.
rerun_passed=()
# The end-to-end scripts spend much of their time waiting on the program
# they drive, so they run as a second ctest beside the unit tests, as many at
# once as there are cores (two at least), the longest first; the unit tests
# keep every core busy beside them.
e2e_jobs=$((jobs > 2 ? jobs : 2))

# failed_tests <ctest output>: the names ctest listed as failed.
failed_tests() {
  sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$1"
}

run_suite() {
  local build="$1" what="$2" e2e_jobs="$3" e2e_log unit_log e2e_pid e2e_failed=() unit_failed=() name
  shift 3
  e2e_log="$build/e2e-tests.log"
  unit_log="$build/unit-tests.log"
  "$@" ctest --test-dir "$build" --output-on-failure -j"$e2e_jobs" -L '^e2e$' >"$e2e_log" 2>&1 &
  e2e_pid=$!
  "$@" ctest --test-dir "$build" --output-on-failure -j"$jobs" -LE '^e2e$' 2>&1 | tee "$unit_log" || true
  wait "$e2e_pid" || true
  echo "-- the end-to-end scripts of the $what build"
  cat "$e2e_log"
  mapfile -t unit_failed < <(failed_tests "$unit_log")
  mapfile -t e2e_failed < <(failed_tests "$e2e_log")
  if ! grep -qE '^100% tests passed|tests passed, 0 tests failed' "$unit_log" && ((${#unit_failed[@]} == 0)); then
    echo "FAIL: the unit tests of the $what build did not run to the end"
    status=1
  fi
  if ! grep -qE '^100% tests passed|tests passed, 0 tests failed' "$e2e_log" && ((${#e2e_failed[@]} == 0)); then
    echo "FAIL: the end-to-end scripts of the $what build did not run to the end"
    status=1
  fi
  if ((${#unit_failed[@]})); then
    echo "FAIL ($what build): ${unit_failed[*]}"
    status=1
  fi
  ((${#e2e_failed[@]})) || return 0
  echo "== the failed end-to-end scripts of the $what build once more: ${e2e_failed[*]} =="
  local pattern again
  pattern="^($(IFS='|'; echo "${e2e_failed[*]}"))\$"
  "$@" ctest --test-dir "$build" --output-on-failure -j"$e2e_jobs" -R "$pattern" 2>&1 | tee "$e2e_log" || true
  again="$(failed_tests "$e2e_log")"
  for name in "${e2e_failed[@]}"; do
    if grep -qx "$name" <<<"$again"; then
      status=1
    else
      rerun_passed+=("$name ($what)")
    fi
  done
  grep -qE '^100% tests passed|tests passed, 0 tests failed' "$e2e_log" || [[ -n "$again" ]] || {
    echo "FAIL: the rerun of the $what build's end-to-end scripts did not run to the end"
    status=1
  }
}

begin_stage "tests"
run_suite build normal "$e2e_jobs" env
# The software rasteriser draws on the calling thread alone when told to,
# which keeps the sanitizer stage's threads few (the unit tests are told so
# in both builds, by their test entries).
begin_stage "tests with AddressSanitizer and UndefinedBehaviorSanitizer"
run_suite build-asan sanitizer "$e2e_jobs" env LP_NUM_THREADS=0
if ((${#tsan_targets[@]})); then
  begin_stage "thread hand-offs with ThreadSanitizer"
  labels=$(IFS='|'; echo "^(${tsan_targets[*]})\$")
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L "$labels" || status=1
fi
# A short bounded fuzzing run of the font parser, the image decoder and the
# model readers, in a clang build of their own; what they find, and the
# corpus they grow, stay in build-fuzz/.
begin_stage "fuzzing the font parser, the image decoder and the model readers"
CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVEX_FUZZ=ON \
  -DLUMIVEX_TESTS=OFF -DLUMIVEX_BENCH=OFF
cmake --build build-fuzz -j"$jobs" --target fuzz_font_blocks fuzz_image_file fuzz_model_cache \
  fuzz_model_3ds fuzz_model_obj
bash fuzz/run.sh build-fuzz build/bin/Contents/Resources || status=1
end_stage

echo "== stage times (wall, processor) =="
total=0
total_cpu=0
for i in "${!stage_names[@]}"; do
  printf '%6d s %7d s  %s\n' "${stage_seconds[$i]}" "${stage_cpu[$i]}" "${stage_names[$i]}"
  total=$((total + stage_seconds[i]))
  total_cpu=$((total_cpu + stage_cpu[i]))
done
printf '%6d s %7d s  in all\n' "$total" "$total_cpu"
if ((${#rerun_passed[@]})); then
  echo "passed only on the rerun: ${rerun_passed[*]}"
else
  echo "passed only on the rerun: none"
fi
exit $status
