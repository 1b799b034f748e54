#!/usr/bin/env bash
# The soak: all 92 themes, lap after lap, in the real program in Timer mode
# with its soak mode on (LUMIVEX_SOAK, see the README), each run on its own
# X server, HOME and XDG_CONFIG_HOME in a temporary folder, its sound fed
# through SDL's disk driver from a named pipe this script keeps filling.
# It needs neither the display's one pointer nor a fixed place on the
# screen, so it can run beside other tests.
#
# A run fails on a sanitizer report (leaks are checked at exit), a "GL
# error:" or "NaN:" line, a theme missing from a lap or drawing fewer than 3
# frames in it, or an exit status other than 0. In a build without the
# sanitizers it also fails when the resident size grew by more than 5% (10%
# in the CI set) over every stretch between judged laps (lap 1 to the first
# judged lap, and from each judged lap to the next), when the GL names the
# engine holds differ from the first lap's, or when a switch took more than
# 100 ms of the main thread's processor time (130 ms in the CI set; the
# release set also judges its wall time; the switch right after a lap's
# figures were taken is not judged for time). A
# sanitizer build only prints those figures: its quarantine holds freed
# memory and its checks slow every switch.
#
# The sets:
#   ci (the default): 250 ms a theme (500 ms with the sanitizers), in parallel:
#     pictures  the Pictures source, MIDI driven, three laps on silence,
#               noise and full scale in turn (the signal changes at each
#               lap's end);
#     default   the Default source, MIDI off, full scale, one lap;
#     empty     an empty resource folder, Live without a camera, noise, MIDI
#               driven, one lap;
#   release: each signal with each source and the empty folder with each
#     source, MIDI driven in every other run: twelve runs of five laps at 1 s
#     a theme, laps 3 and 5 judged (lap 1 to 3 and 3 to 5), then one table.
#
#   e2e_soak.sh <bin folder>... [--set ci|release] [--laps N] [--dwell ms]
#               [--run NAME] [--jobs N] [--keep FOLDER]
# Several bin folders run the set in each build. --laps and --dwell replace
# the set's own figures, --run keeps only the named runs (a comma-separated
# list), --jobs bounds how many runs go at once (default: all of them),
# --keep copies each run's output there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

bins=()
set_name=ci
laps_override=""
dwell_override=""
only_runs=""
jobs=""
keep=""
while (($#)); do
  case "$1" in
    --set) set_name="$2"; shift 2 ;;
    --laps) laps_override="$2"; shift 2 ;;
    --dwell) dwell_override="$2"; shift 2 ;;
    --run) only_runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --keep) mkdir -p "$2"; keep="$(cd "$2" && pwd)"; shift 2 ;;
    -*) echo "unknown option $1"; exit 2 ;;
    *) bins+=("$(cd "$1" && pwd)"); shift ;;
  esac
done
((${#bins[@]})) || { echo "usage: e2e_soak.sh <bin folder>... [--set ci|release] [--laps N] [--dwell ms]"; exit 2; }
[[ "$set_name" == ci || "$set_name" == release ]] || { echo "unknown set $set_name"; exit 2; }

source "$here/e2e_helpers/common.sh"
require_tools Xvfb xdotool convert perl awk mkfifo
# Run alone, the leak check and the sanitizers' options are the test
# command's own.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

top="$(mktemp -d /tmp/lumivex-e2e-soak-XXXXXX)"
run_pids=()
end_all() {
  local pid
  for pid in "${run_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$top"
}
trap end_all EXIT

# The sound: 48 kHz, two interleaved float channels, a quarter of a second
# a file, written again and again.
perl -e 'print pack("f<", 0) x (2 * 12000)' >"$top/silence.raw"
perl -e 'my $s = 11; for (1 .. 2 * 12000) { $s = ($s * 1103515245 + 12345) % 2147483648;
  print pack("f<", $s / 2147483648 - 0.5) }' >"$top/noise.raw"
perl -e 'for my $i (0 .. 11999) { my $v = ($i % 480) < 240 ? 1.0 : -1.0; print pack("f<f<", $v, $v) }' \
  >"$top/square.raw"

# The pictures: an RGB JPEG, an RGBA PNG of odd sides, a grey one, a 1-bit
# one, and a path that no longer exists.
mkdir -p "$top/pictures" "$top/empty/Contents/Resources"
convert -size 64x48 gradient:red-blue -type TrueColor "$top/pictures/rgb.jpg"
convert -size 37x23 xc:none -fill 'rgba(0,200,0,0.5)' -draw 'circle 18,11 18,2' -type TrueColorAlpha \
  "PNG32:$top/pictures/rgba.png"
convert -size 33x21 gradient:white-black -colorspace Gray -type Grayscale -depth 8 "$top/pictures/grey.png"
convert -size 31x17 pattern:checkerboard -type Bilevel -depth 1 "$top/pictures/mono.png"
pictures=("$top/pictures/rgb.jpg" "$top/pictures/rgba.png" "$top/pictures/grey.png"
  "$top/pictures/mono.png" "$top/pictures/gone.png")

# write_settings <file> <source>: every key of the settings, so that the
# first launch reads them instead of writing its defaults: Timer mode (the
# theme time is the soak's own, LUMIVEX_SOAK_DWELL), every theme enabled in
# identity order, the main window 320x240, the shortest media period and
# full-scale sensitivity.
write_settings() {
  local file="$1" source="$2" i
  mkdir -p "$(dirname "$file")"
  {
    echo '{'
    echo '  "first_time": true, "changeSceneMode": 1, "changeSceneDelay": 5000, "wantedFPS": 60,'
    echo '  "charset": 0, "useAlternateTexture": '"$source"', "transition": 1, "mediaRate": 2,'
    echo '  "grabRate": 35.0, "fullscreen": false, "remotePosX": -1, "remotePosY": -1,'
    echo '  "themesPosX": -1, "themesPosY": -1, "mainOriginX": 0, "mainOriginY": 0,'
    echo '  "mainSizeX": 320, "mainSizeY": 240, "feedEnabled": false, "feedURL": "", "feedOverride": 0,'
    echo '  "skin": 1, "miniRemote": 0, "audioSource": 0, "audioSensitivity": 1024, "useSBS": false,'
    echo '  "eyeAngle": 0.3, "eyeDistance": 0.4, "userSkin": "", "NSInitialToolTipDelay": 2000,'
    echo '  "useMidi": 0, "midiPortNumber": -1, "midiControlCode0": 144, "midiKeyValue0": 21,'
    echo '  "midiControlCode1": 1442, "midiKeyValue1": 22, "midiControlCode2": 1442, "midiKeyValue2": 23,'
    echo '  "midiSensitivity": 50, "totPictures": '"${#pictures[@]}"','
    for i in "${!pictures[@]}"; do echo "  \"userPicture$i\": \"${pictures[$i]}\","; done
    for i in $(seq 0 91); do echo "  \"theme$i\": true, \"Sort$i\": $i,"; done
    echo '  "totThemes": 92'
    echo '}'
  } >"$file"
}

# judge_run <out> <laps> <judge memory and time> <judged laps> <judge wall>:
# the findings, one a line (none: it passed), then "figures" lines.
judge_run() {
  awk -v laps="$2" -v strict="$3" -v judged="$4" -v wall="$5" -v grow="$memory_growth" -v cpu_ms="$switch_cpu_ms" '
    # Visit 1 is the start theme, whose time the start-up itself takes;
    # visit v >= 2 is in lap int((v - 2) / 92) + 1, and the frames it drew
    # come with the switch after it.
    function lapOf(v) { return int((v - 2) / 92) + 1 }
    BEGIN { lap = 0 }
    /^GL error: / || /^NaN: / { print "finding: " $0 }
    # The switch after a lap'"'"'s figures pays for taking them (the images
    # kept decoded are decoded again, the pages handed back come back), so
    # its time is not judged; the same theme'"'"'s first visit is.
    /^Switch: / {
      n++
      theme[n] = $2
      if (n > 2) frames[lapOf(n - 1), theme[n - 1]] = $5
      if (!afterLap && strict && $4 > cpu_ms) print "finding: switch to theme " $2 " took " $4 " ms of CPU"
      if (!afterLap && wall && $3 > 100) print "finding: switch to theme " $2 " took " $3 " ms"
      afterLap = 0
    }
    /^Lap: / { afterLap = 1; lap = $2; rss[lap] = $4; peak[lap] = $6; names[lap] = $8 "/" $10 "/" $12 }
    END {
      if (lap < laps) print "finding: only " lap " of " laps " laps"
      for (l = 1; l <= lap && l <= laps; l++)
        for (t = 0; t < 92; t++)
          if (!((l, t) in frames)) print "finding: lap " l ": theme " t " missing"
          else if (frames[l, t] < 3) print "finding: lap " l ": theme " t " drew " frames[l, t] " frames"
      # A leak grows the resident size in every stretch. What the GL
      # driver and the physics keep grows in steps that stop: the rasteriser
      # keeps the blocks of the last frame it drew, whose untouched tails
      # turn resident as the heap pages under them are reused, and the
      # contact solver keeps its pools at their largest size. So one stretch
      # may grow and the next not.
      if (strict && lap >= laps) {
        count = split(judged, list, " ")
        from = 1
        grew = count > 0
        for (i = 1; i <= count; i++) {
          l = list[i]
          if (rss[l] <= rss[from] * grow) grew = 0
          stretch = stretch "lap " from " " rss[from] " kB to lap " l " " rss[l] " kB; "
          from = l
          if (names[l] != names[1]) print "finding: lap " l " GL names " names[l] ", lap 1 " names[1]
        }
        if (grew) print "finding: resident size grew in every stretch: " stretch
      }
      for (l = 1; l <= lap; l++) printf "figures: lap %d rss %d kB peak %d kB names %s\n", l, rss[l], peak[l], names[l]
    }' "$1"
  # The five slowest switches, by wall time: theme, wall ms, CPU ms.
  grep '^Switch: ' "$1" | sort -k3,3gr | awk 'NR <= 5 { printf "slowest: theme %s %s ms, CPU %s ms\n", $2, $3, $4 }' || true
}

# soak_run <bin> <name> <laps> <dwell ms> <source> <signals> <midi 0|1> <empty 0|1> <judged laps>
# One run in a subshell of its own; its result goes to $top/<name>.result.
soak_run() {
  local bin="$1" name="$2" laps="$3" dwell="$4" source="$5" signals="$6" midi="$7" empty="$8" judged="$9"
  source "$here/support/e2e_program.sh"
  fail() {
    echo "FAIL: $*"
    [[ -f "$work/out.txt" ]] && { echo "--- the program's last lines"; grep -v '^\(Switch\|Theme\): ' "$work/out.txt" | tail -60; }
    exit 1
  }
  e2e_begin "soak-$name"
  e2e_leak_check=1
  writer=""
  trap 'kill "$writer" 2>/dev/null || true; e2e_cleanup' EXIT
  write_settings "$config" "$source"
  local signal_list=($signals)
  echo "${signal_list[0]}" >"$work/signal"
  mkfifo "$work/sound"
  (
    exec >"$work/sound"
    while :; do cat "$top/$(cat "$work/signal").raw" || exit 0; done
  ) 2>/dev/null &
  writer=$!

  start_display 800x600
  local extra=(LUMIVEX_SOAK=1 LUMIVEX_SOAK_DWELL="$dwell" LUMIVEX_LOG_THEMES=1 SDL_AUDIODRIVER=disk
    SDL_DISKAUDIOFILEIN="$work/sound" SDL_DISKAUDIOFILE=/dev/null)
  ((midi)) && extra+=(LUMIVEX_SOAK_MIDI=1)
  ((empty)) && extra+=(LUMIVEX_BUNDLE="$top/empty")
  local began=$SECONDS
  start_program "${extra[@]}"
  local line build
  line="$(head -1 "$work/out.txt")"
  case "$line" in
    "Soak: sanitizers yes") build=sanitizers ;;
    "Soak: sanitizers no") build=normal ;;
    *) fail "the first line is not the soak mode's: '$line'" ;;
  esac
  # The laps take laps x 92 x dwell; slow Inits (the sanitizers) and a
  # loaded machine stretch that several times over before a run counts as
  # stuck.
  local deadline=$((SECONDS + 300 + 6 * laps * 92 * dwell / 1000)) lap=0 seen
  # The last lap's last theme has drawn its frames once the switch after it
  # is there.
  while ((lap < laps)) || (($(grep -c '^Switch: ' "$work/out.txt" || true) < laps * 92 + 2)); do
    ((SECONDS < deadline)) || { print_stacks "$app_pid"; fail "lap $((lap + 1)) did not end in time"; }
    kill -0 "$app_pid" 2>/dev/null || break
    seen="$(grep -c '^Lap: ' "$work/out.txt" || true)"
    if ((seen > lap)); then
      lap=$seen
      echo "$name: lap $lap done after $((SECONDS - began)) s"
      echo "${signal_list[$((lap % ${#signal_list[@]}))]}" >"$work/signal"
    fi
    nap 0.2
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    "$bin/close_window" "$window" >/dev/null 2>&1 || kill -TERM "$app_pid"
  fi
  local ended=ok
  finish_program "$app_pid" "$work/out.txt" "window closed" || ended="the program did not end cleanly"
  app_pid=""
  local strict=0 wall=0
  if [[ $build == normal ]]; then
    strict=1
    [[ "$set_name" == release ]] && wall=1
  fi
  judge_run "$work/out.txt" "$laps" "$strict" "$judged" "$wall" >"$work/judged"
  [[ $ended == ok ]] || echo "finding: $ended" >>"$work/judged"
  {
    echo "run $name build $build laps $lap of $laps, $((SECONDS - began)) s"
    cat "$work/judged"
  } >"$top/$name.result"
  [[ -z "$keep" ]] || cp "$work/out.txt" "$keep/$name.out"
  if grep -q '^finding: ' "$work/judged"; then
    grep '^finding: ' "$work/judged" | head -40
    fail "$name: the soak found faults"
  fi
  echo "$name: passed"
}

# The runs of the set: name, laps, dwell, source (0 Default, 1 Live,
# 2 Pictures), the signal of each lap in turn, MIDI driven, empty folder,
# the judged laps.
runs=()
# How far the resident size may grow over a stretch between judged laps
# before a growth in every stretch is a finding. What the driver and the
# physics keep (see judge_run) has grown a release run by up to 17 MB (9.5%)
# from lap 1 to lap 5, and by up to 6 MB (3.3%) in a single lap after lap 3,
# so the release set allows 5% a stretch: a leak of 60 kB a switch (11 MB
# over the 184 switches of a stretch) still exceeds it in both. Beside the
# whole suite, where the driver's and the allocator's share moves with the
# load, the CI set allows 10% a stretch, which a leak of a few hundred
# kilobytes a switch still exceeds; its three-lap run is judged over two
# stretches, as the warm-up alone has grown lap 3 by 9.5% over lap 1.
# And how much of the main thread's processor time a switch may take. The
# release set holds the 100 ms every theme switch is meant to keep; beside
# the whole suite every process runs slower on the shared cores and the same
# switch costs more processor time (SoundGear's took 108 ms in the CI set on
# two cores), so the CI set allows 130 ms, which 150 ms of work added to an
# Init still exceeds.
memory_growth=1.05
switch_cpu_ms=100
if [[ "$set_name" == ci ]]; then
  memory_growth=1.10
  switch_cpu_ms=130
  runs+=("pictures 3 250 2 silence,noise,square 1 0 2,3")
  runs+=("default 1 250 0 square 0 0 1")
  runs+=("empty 1 250 1 noise 1 1 1")
else
  source_names=(default live pictures)
  midi=1
  for signal in silence noise square; do
    for source in 0 1 2; do
      runs+=("$signal-${source_names[$source]} 5 1000 $source $signal $midi 0 3,5")
      midi=$((1 - midi))
    done
  done
  for source in 0 1 2; do
    runs+=("empty-${source_names[$source]} 5 1000 $source noise $midi 1 3,5")
    midi=$((1 - midi))
  done
fi

started=$SECONDS
index=0
names=()
# How many runs are still going.
running() {
  local pid n=0
  for pid in "${run_pids[@]}"; do kill -0 "$pid" 2>/dev/null && n=$((n + 1)); done
  echo $n
}
for bin in "${bins[@]}"; do
  # The sanitizers slow every frame: in the CI set a theme gets twice the
  # time to draw there.
  slow=1
  [[ "$set_name" == ci && -z "$dwell_override" ]] && ldd "$bin/lumivex" 2>/dev/null | grep -q libasan && slow=2
  for spec in "${runs[@]}"; do
    read -r name laps dwell source signals midi empty judged <<<"$spec"
    if [[ -n "$only_runs" && ",$only_runs," != *",$name,"* ]]; then continue; fi
    [[ -n "$laps_override" ]] && { laps=$laps_override; judged=$laps; }
    dwell=$((${dwell_override:-$dwell} * slow))
    index=$((index + 1))
    tag="$index-$name"
    names+=("$tag")
    if [[ -n "$jobs" ]]; then
      while (($(running) >= jobs)); do nap 1; done
    fi
    (soak_run "$bin" "$tag" "$laps" "$dwell" "$source" "${signals//,/ }" "$midi" "$empty" "${judged//,/ }") \
      >"$top/$tag.log" 2>&1 &
    run_pids+=($!)
  done
done

status=0
for i in "${!run_pids[@]}"; do
  if ! wait "${run_pids[$i]}"; then status=1; fi
done
run_pids=()
for tag in "${names[@]}"; do
  echo "== $tag"
  if [[ $status != 0 ]] && ! grep -q "^$tag: passed" "$top/$tag.log"; then cat "$top/$tag.log"; fi
  [[ -f "$top/$tag.result" ]] && cat "$top/$tag.result" || echo "(no result)"
done
echo "== the $set_name set took $((SECONDS - started)) s"
if [[ $status == 0 ]]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $status
