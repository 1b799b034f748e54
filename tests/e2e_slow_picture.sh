#!/usr/bin/env bash
# The real program whose picture decoder hangs, on a display of its own:
# the program is run from a folder where a stand-in that sleeps for a minute
# is its lumivex-picture-decoder, with that picture as its user skin and as
# the only picture of the Pictures source. A termination signal while the
# decode hangs ends the program with status 0 and the settings written; the
# decoder is ended with it, abandoned rather than timed out.
#
#   e2e_slow_picture.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_slow_picture.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/e2e_program.sh"
require_tools Xvfb xdotool
e2e_begin slow-picture
e2e_keep_remote=1

# The program finds its decoder and its resources beside its own executable.
mkdir -p "$work/bin"
cp "$bin/lumivex" "$work/bin/lumivex"
cp "$bin/stand_in_picture_decoder" "$work/bin/lumivex-picture-decoder"
ln -s "$bin/Contents" "$work/bin/Contents"
e2e_program="$work/bin/lumivex"
slow="$work/slow.png"
echo sleep >"$slow"

start_display 1280x1024
write_partial_settings "\"skin\": 11, \"userSkin\": \"$slow\", \"useAlternateTexture\": 2, \"totPictures\": 1, \"userPicture0\": \"$slow\""
start_program
deadline=$((SECONDS + 60))
until [[ -s "$slow.pid" ]]; do
  ((SECONDS < deadline)) || fail "the decoder was not started for the skin"
  nap 0.05
done
decoder="$(cat "$slow.pid")"
wait_drawing 10
kill -0 "$decoder" 2>/dev/null || fail "the stand-in decoder ended before the signal"
stop_program "$app_pid" "$work/out.txt" || fail "the program did not end cleanly during the decode"
app_pid=""
! kill -0 "$decoder" 2>/dev/null || fail "the decoder outlived the program"
! grep -q "took longer than" "$work/out.txt" || fail "the close waited for the decoder's time limit"
[[ "$(saved skin)" == 11 && "$(saved mainSizeX)" != None ]] || fail "the settings were not written"
echo "PASS"
