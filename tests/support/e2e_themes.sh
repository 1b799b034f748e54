# Shared steps for the end-to-end theme runs: the real program started once on
# a list of themes, put first in the settings' theme order, and stepped
# through them with the N key, while SDL's disk audio driver reads a named
# pipe that this script fills with silence or with a mix of tones and noise,
# through the real capture path.
#
# Per theme, two screenshots in the silence, some way apart, are the control:
# they differ by what the theme moves on its own. Then the sound is switched
# on, and once the program says the waveform moves, one more screenshot must
# show light and differ from the last silent one clearly more than the two
# silent ones differ from each other, so a theme that moves by itself but no
# longer hears the sound fails. Three measures are compared so, and one must
# tell the sound: the share of pixels that changed (a theme whose scene the
# sound reshapes), the share of pixels with any light (a dark theme the sound
# fills with stars) and the mean brightness (a theme the sound brightens or
# dims as a whole, when its own motion already changes every pixel). The
# sound is switched off again and the program's word that the waveform is
# flat awaited before the next theme starts.
#
# The sourcing script sets `bin` (the program's folder) and `keep` (a folder to
# keep the screenshots in, or empty), then calls `visit_themes "<themes>"
# ["<themes that only have to run>"]`, which returns non-zero when a theme's
# sound frame failed.
themes_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$themes_here/e2e_program.sh"
require_tools Xvfb xdotool import convert perl awk mkfifo
e2e_begin "${e2e_theme_run_name:-themes}"
# The window is the program's, 400x300 at the screen's corner: the checks need
# the picture's light, not its detail, and the software renderer fills a
# quarter of the pixels of 800x600.
start_display 640x480
window_width=400
window_height=300

# The program's audio input: 48 kHz, two interleaved float channels. The
# writer keeps the pipe full, 10 ms at a time, with sound while
# $work/sound.on exists and silence otherwise; a full pipe holds a little
# over a tenth of a second, so a switch reaches the capture at once.
mkfifo "$work/signal.raw"
sound_writer_pid=""
start_sound_writer() {
  perl -e '
    my ($path, $switch) = @ARGV;
    $SIG{PIPE} = sub { exit 0 };
    open(my $out, ">", $path) or exit 1;
    binmode $out;
    my $seed = 7;
    my $i = 0;
    my $silence = pack("f<", 0) x (2 * 480);
    while (1) {
      my $chunk = $silence;
      if (-e $switch) {
        $chunk = "";
        for (1 .. 480) {
          my $t = $i++ / 48000;
          $seed = ($seed * 1103515245 + 12345) % 2147483648;
          my $noise = ($seed / 2147483648 - 0.5) * 0.12;
          my $beat = 0.6 + 0.4 * sin(2 * 3.14159265 * 2 * $t);
          my $left = $beat * (0.24 * sin(2 * 3.14159265 * 110 * $t) + 0.16 * sin(2 * 3.14159265 * 440 * $t)) + $noise;
          my $right = $beat * (0.24 * sin(2 * 3.14159265 * 165 * $t) + 0.16 * sin(2 * 3.14159265 * 660 * $t)) + $noise;
          $chunk .= pack("f<f<", $left, $right);
        }
      }
      defined(syswrite($out, $chunk)) or exit 0;
    }
  ' "$work/signal.raw" "$work/sound.on" &
  sound_writer_pid=$!
}
sound_on() { : > "$work/sound.on"; }
sound_off() { rm -f "$work/sound.on"; }

themes_cleanup() {
  [[ -n "$sound_writer_pid" ]] && kill "$sound_writer_pid" 2>/dev/null || true
  e2e_cleanup
}
trap themes_cleanup EXIT

close_program() {
  "$bin/close_window" "$window" >/dev/null 2>&1 || kill -TERM "$app_pid"
  wait_exit "window closed"
}

shoot() {
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended while showing theme $theme"
  import -window "$window" "$work/$1.png" 2>/dev/null || import -window root "$work/$1.png"
}
# measure <file>: its mean brightness, then its share of pixels whose
# brightest channel passes 4% (any light at all, a faint star included).
measure() {
  convert "$1" \( +clone -grayscale Brightness -threshold 4% \) -colorspace gray -format '%[fx:mean] ' info:
  echo
}
changed() {
  convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 8% -format '%[fx:mean]' info:
}
# The same on pictures shrunk to a tenth of their sides: a theme's own motion
# moves fine detail, which the shrinking averages away, while the light the
# sound adds or takes over a region stays.
coarsely_changed() {
  convert "$1" "$2" -scale 10% -compose difference -composite -colorspace gray -threshold 8% -format '%[fx:mean]' info:
}
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
# wait_until_ms <ms>: one pause to that moment of now_ms's clock.
wait_until_ms() {
  local left=$(($1 - ${EPOCHREALTIME/./} / 1000))
  ((left > 0)) || return 0
  printf -v left '%d.%03d' $((left / 1000)) $((left % 1000))
  nap "$left"
}

# count_lines <regex>: how many lines of the program's output match.
count_lines() { count_matching "$work/out.txt" "$1"; }

# wait_lines <regex> <count> <seconds>: until the output holds that many.
wait_lines() {
  local deadline=$((SECONDS + $3))
  while ((SECONDS < deadline)); do
    (($(count_lines "$1") >= $2)) && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended (waiting for '$1')"
    nap 0.02
  done
  return 1
}

# Sets one top-level value in the settings file.
set_value() { sed -E -i "s|^  \"$1\": [^,]*(,?)\$|  \"$1\": $2\1|" "$config"; }

# The order: the listed themes first, in their turn, then the rest in theirs.
put_first() {
  local position=0 t
  for t in $1; do set_value "Sort$position" "$t"; position=$((position + 1)); done
  for t in $(seq 0 91); do
    [[ " $1 " == *" $t "* ]] && continue
    set_value "Sort$position" "$t"
    position=$((position + 1))
  done
}

# listen_once: one trial of the theme on show: the silent control, the sound,
# the judging, and back to silence. Sets ok to 1 when the sound told.
listen_once() {
  local begun arrived
  wait_drawing 10
  begun=$(now_ms)
  # The control: two silent shots 800 ms apart, once the theme has settled.
  wait_until_ms $((begun + 700))
  shoot silence0
  wait_until_ms $((begun + 1500))
  shoot silence
  sound_on
  sounds=$((sounds + 1))
  wait_lines '^Audio: sound$' "$sounds" 30 || fail "the sound never reached theme $theme"
  arrived=$(now_ms)
  read -r mean0 lit0 < <(measure "$work/silence0.png")
  read -r quiet lit1 < <(measure "$work/silence.png")
  drift=$(changed "$work/silence0.png" "$work/silence.png")
  coarse_drift=$(coarsely_changed "$work/silence0.png" "$work/silence.png")
  white=$(awk -v m0="$mean0" -v m1="$quiet" 'BEGIN { print (m0 > 0.95 && m1 > 0.95) ? 1 : 0 }')
  # Sound shots from 500 ms after its arrival, up to 2 s after it: the
  # sound has then played about as long as the silent shots were apart. A
  # theme that acts on the sound every 31 frames (Sandbox's kicks) must be
  # given two such rounds however slowly a busy machine draws them, so the
  # last shot waits for 70 frames at the rate the program last told.
  ok=0
  local fps window_ms=2000
  fps=$(grep -E '^FPS: [0-9]+ ' "$work/out.txt" | tail -n 1 | cut -d' ' -f2)
  ((${fps:-0} > 0 && 70000 / fps > window_ms)) && window_ms=$((70000 / fps))
  wait_until_ms $((arrived + 500))
  while :; do
    shoot sound
    read -r loud lit2 < <(measure "$work/sound.png")
    share=$(changed "$work/silence.png" "$work/sound.png")
    coarse=$(coarsely_changed "$work/silence.png" "$work/sound.png")
    if awk -v m0="$mean0" -v m1="$quiet" -v m2="$loud" -v l0="$lit0" -v l1="$lit1" -v l2="$lit2" \
        -v d="$drift" -v c="$share" -v cd="$coarse_drift" -v cc="$coarse" -v white="$white" '
        function abs(x) { return x < 0 ? -x : x }
        BEGIN {
          shows = m2 > 0.01 || l2 > 0.002
          reshaped = c > 1.5 * d + 0.005
          relit = cc > 1.5 * cd + 0.01
          filled = abs(l2 - l1) > 2 * abs(l1 - l0) + 0.002
          brightened = abs(m2 - m1) > 2 * abs(m1 - m0) + 0.01
          # A theme whose own motion changes a sixth of its picture or more,
          # finely and coarsely, within the control cannot be told apart by
          # pictures this short; it must show light and change, and its
          # hearing is judged from its objects by the unit tests.
          busy = d > 0.15 && cd > 0.15
          if (busy) exit !(shows && c > 0.02)
          # A theme whose trail has already filled the window with white in
          # the silence (its feedback gathers light faster than it fades)
          # has nothing left for the sound to light or change; it must show
          # light, and its hearing is judged from its objects likewise.
          if (white) exit !shows
          exit !(shows && (reshaped || relit || filled || brightened))
        }'; then
      ok=1
      break
    fi
    (($(now_ms) - arrived < window_ms)) || break
    nap 0.2
  done
  sound_off
  awk -v d="$drift" -v cd="$coarse_drift" 'BEGIN { exit !(d > 0.15 && cd > 0.15) }' &&
    echo "theme $theme: judged by its light alone, as it changes $drift of its pixels by itself"
  [[ $white == 1 ]] && echo "theme $theme: judged by its light alone, as its silent picture is already white"
  echo "theme $theme: mean $mean0, $quiet in silence, $loud with sound; lit share $lit0, $lit1, $lit2;" \
    "pixels changed by itself $drift, with sound $share; coarsely $coarse_drift and $coarse"
  if [[ -n "$keep" ]]; then
    mkdir -p "$keep"
    cp "$work/silence.png" "$keep/$theme-silence.png"
    cp "$work/sound.png" "$keep/$theme-sound.png"
  fi
  silences=$((silences + 1))
  wait_lines '^Audio: silence$' "$silences" 30 || fail "the silence never came back after theme $theme"
}

visit_themes() {
  local themes="$1" run_only="${2:-}"
  # The first launch writes the default settings, the identity order among them.
  start_program LUMIVEX_LOG_THEMES=1
  wait_lines '^Theme: 0 ' 1 30 || fail "the first launch did not start on theme 0"
  close_program
  [[ -f "$config" ]] || fail "no settings file after the first launch"
  set_value transition 0
  set_value mainOriginX 0
  set_value mainOriginY 0
  set_value mainSizeX "$window_width"
  set_value mainSizeY "$window_height"
  put_first "$themes"

  sound_off
  start_sound_writer
  start_program LUMIVEX_LOG_THEMES=1 LUMIVEX_LOG_AUDIO=1 LUMIVEX_LOG_FPS=1 SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILEIN="$work/signal.raw"
  wait_lines '^Audio: silence$' 1 60 || fail "the program never reported its audio state"

  status=0
  local visited=0
  silences=1
  sounds=0
  for theme in $themes; do
    visited=$((visited + 1))
    if ((visited > 1)); then
      xdotool key --window "$window" n
    fi
    wait_lines '^Theme: ' "$visited" 30 || fail "no theme line after $((visited - 1)) steps"
    line="$(grep -E '^Theme: ' "$work/out.txt" | sed -n "${visited}p")"
    [[ "$line" == "Theme: $theme "* ]] || fail "wanted theme $theme, got '$line'"
    # A theme that still gathers light after its Init (trails, feedback)
    # changes much by itself at first: a trial that does not tell is made
    # once more, the theme being further on; a deaf theme fails both.
    listen_once
    if [[ $ok != 1 ]]; then
      echo "theme $theme: once more"
      listen_once
    fi
    [[ " ${run_only:-} " == *" $theme "* ]] && continue
    [[ $ok == 1 ]] || { echo "FAIL: theme $theme: the sound frame is dark, or differs from the silent one no more than the theme changes by itself"; status=1; }
  done
  close_program
  return $status
}
