# Shared steps for the end-to-end theme runs: the real program started on each
# theme of a list in turn, each put first in the settings' theme order, with
# SDL's disk audio driver feeding silence and then a mix of tones and noise
# through the real capture path. Per theme one screenshot in the silence and,
# once the sound has arrived, screenshots until one is not black and differs
# clearly from the silent one (some themes are dark in silence, so only the
# sound frame must be lit).
#
# The sourcing script sets `bin` (the program's folder) and `keep` (a folder to
# keep the screenshots in, or empty), then calls `visit_themes "<themes>"
# ["<themes that only have to run>"]`, which returns non-zero when a theme's
# sound frame failed.
themes_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$themes_here/e2e_program.sh"
require_tools Xvfb xdotool import convert perl awk
e2e_begin "${e2e_theme_run_name:-themes}"
start_display 800x600

# 48 kHz, two interleaved float channels: 5 s of silence, then 40 s of sound.
quiet_seconds=5
perl -e 'print pack("f<", 0) x (2 * 48000 * $ARGV[0])' "$quiet_seconds" >"$work/signal.raw"
perl -e '
  my $frames = 48000 * 40;
  my $seed = 7;
  my $out = "";
  for my $i (0 .. $frames - 1) {
    my $t = $i / 48000;
    $seed = ($seed * 1103515245 + 12345) % 2147483648;
    my $noise = ($seed / 2147483648 - 0.5) * 0.06;
    my $beat = 0.6 + 0.4 * sin(2 * 3.14159265 * 2 * $t);
    my $left = $beat * (0.12 * sin(2 * 3.14159265 * 110 * $t) + 0.08 * sin(2 * 3.14159265 * 440 * $t)) + $noise;
    my $right = $beat * (0.12 * sin(2 * 3.14159265 * 165 * $t) + 0.08 * sin(2 * 3.14159265 * 660 * $t)) + $noise;
    $out .= pack("f<f<", $left, $right);
    if (length($out) > 65536) { print $out; $out = ""; }
  }
  print $out;
' >>"$work/signal.raw"

# Starts the program with the given audio driver.
start_with_audio() {
  start_program LUMIVEX_LOG_THEMES=1 SDL_AUDIODRIVER="$1" SDL_DISKAUDIOFILEIN="$work/signal.raw"
  started=$(date +%s.%N)
}

expect_theme() {
  local expected="$1" line=""
  for _ in $(seq 1 300); do
    line="$(grep -m1 '^Theme: ' "$work/out.txt" || true)"
    [[ -n "$line" ]] && break
    sleep 0.05
  done
  [[ "$line" == "Theme: $expected "* ]] || fail "wanted theme $expected first, got '$line'"
}

close_program() {
  "$bin/close_window" "$window" >/dev/null 2>&1 || kill -TERM "$app_pid"
  wait_exit "window closed"
}

# Seconds since the program was started.
elapsed() { awk -v s="$started" -v n="$(date +%s.%N)" 'BEGIN { print n - s }'; }

shoot() { import -window "$window" "$work/$1.png" 2>/dev/null || import -window root "$work/$1.png"; }
mean() { convert "$1" -colorspace gray -format '%[fx:mean]' info:; }
changed() {
  convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 8% -format '%[fx:mean]' info:
}

# Sets one top-level value in the settings file.
set_value() { sed -E -i "s|^  \"$1\": [^,]*(,?)\$|  \"$1\": $2\1|" "$config"; }

visit_themes() {
  local themes="$1" run_only="${2:-}"
  # The first launch writes the default settings, the identity order among them.
  start_with_audio dummy
  expect_theme 0
  close_program
  [[ -f "$config" ]] || fail "no settings file after the first launch"
  set_value transition 0

  status=0
  previous=0
  for theme in $themes; do
    # The theme moves to the front of the order, swapping with the one there.
    set_value Sort0 "$theme"
    set_value "Sort$theme" 0
    [[ $previous != 0 ]] && set_value "Sort$previous" "$previous"
    previous=$theme
    start_with_audio disk
    expect_theme "$theme"
    wait_drawing 20
    # The silent screenshot late in the silence, once the start's fade-in is
    # over, but before the sound can have arrived.
    for _ in $(seq 1 100); do
      (( $(awk -v e="$(elapsed)" -v q=$quiet_seconds 'BEGIN { print (e > q - 1.5) }') )) && break
      sleep 0.05
    done
    (( $(awk -v e="$(elapsed)" -v q=$quiet_seconds 'BEGIN { print (e < q - 0.5) }') )) ||
      echo "note: theme $theme drew its first frames late; the silent screenshot may hold sound"
    shoot silence
    quiet=$(mean "$work/silence.png")
    # Then, once the sound is there, until the frame shows it or 25 s passed.
    for _ in $(seq 1 400); do
      (( $(awk -v e="$(elapsed)" -v q=$quiet_seconds 'BEGIN { print (e > q + 1.5) }') )) && break
      sleep 0.05
    done
    ok=0
    for _ in $(seq 1 50); do
      shoot sound
      loud=$(mean "$work/sound.png")
      share=$(changed "$work/silence.png" "$work/sound.png")
      if awk -v l="$loud" -v c="$share" 'BEGIN { exit !(l > 0.01 && c > 0.02) }'; then ok=1; break; fi
      (( $(awk -v e="$(elapsed)" -v q=$quiet_seconds 'BEGIN { print (e > q + 25) }') )) && break
      sleep 0.2
    done
    echo "theme $theme: mean silence $quiet, sound $loud; pixels changed $share"
    if [[ -n "$keep" ]]; then
      mkdir -p "$keep"
      cp "$work/silence.png" "$keep/$theme-silence.png"
      cp "$work/sound.png" "$keep/$theme-sound.png"
    fi
    close_program
    [[ " ${run_only:-} " == *" $theme "* ]] && continue
    [[ $ok == 1 ]] || { echo "FAIL: theme $theme: the sound frame is black or no different from the silent one"; status=1; }
  done
  return $status
}
