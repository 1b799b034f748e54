#!/usr/bin/env bash
# Installed as a Linux desktop program: `cmake --install` of the build into a
# temporary prefix puts the program and its picture decoder (which decodes
# a picture there) in bin/, its resource folder in
# share/lumivex, its desktop entry in share/applications (valid to
# desktop-file-validate, starting the installed program by name, with its
# icon) and the icon at every size of the icon theme in
# share/icons/hicolor/<size>x<size>/apps. The installed program, started once
# from there with nothing pointing it at the build tree, finds its resources
# and draws: its screenshot shows the on-screen menu's selected row, whose
# text is drawn with a font of the resource folder.
#
#   e2e_install.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_install.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/e2e_program.sh"
require_tools cmake desktop-file-validate identify convert python3 Xvfb xdotool
e2e_begin install

prefix="$work/prefix"
cmake --install "$bin/.." --prefix "$prefix" > "$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
[[ -x "$prefix/bin/lumivex" ]] || fail "no program in $prefix/bin"
# The program finds the decoder of the user's pictures beside itself.
decoder="$prefix/bin/lumivex-picture-decoder"
[[ -x "$decoder" ]] || fail "no picture decoder beside the program in $prefix/bin"
"$decoder" media 64 "$bin/Contents/Resources/lumivex_surface6.png" 3>"$work/answer" ||
  fail "the installed picture decoder did not decode one of the program's pictures"
[[ "$(head -c 4 "$work/answer")" == LVVD ]] || fail "the installed picture decoder gave no answer"
[[ -d "$prefix/share/lumivex/Contents/Resources" ]] || fail "no resource folder in $prefix/share/lumivex"

entry="$prefix/share/applications/lumivex.desktop"
[[ -f "$entry" ]] || fail "no desktop entry in $prefix/share/applications"
desktop-file-validate "$entry" > "$work/validate.log" 2>&1 || fail "the desktop entry is not valid: $(cat "$work/validate.log")"
[[ ! -s "$work/validate.log" ]] || fail "desktop-file-validate warns: $(cat "$work/validate.log")"
field() { sed -n "s/^$1=//p" "$entry"; }
[[ "$(field Exec)" == lumivex ]] || fail "the entry starts '$(field Exec)', not the installed lumivex"
[[ "$(field Icon)" == lumivex ]] || fail "the entry's icon is '$(field Icon)'"
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/lumivex.png"
  [[ "$(identify -format '%m %w %h %A' "$icon" 2>/dev/null)" =~ ^PNG\ $size\ $size\ (True|Blend)$ ]] ||
    fail "no ${size}x$size PNG icon with alpha at $icon"
done
[[ -z "$(find "$prefix/share/icons" -name '.generated')" ]] || fail "the icon's build stamp was installed"

echo "== the installed program draws"
start_display
# As the desktop starts it: by the entry's name on the PATH, from elsewhere.
cd "$work"
e2e_program="$(PATH="$prefix/bin" command -v "$(field Exec)")"
[[ "$e2e_program" == "$prefix/bin/lumivex" ]] || fail "the entry's program is not the installed one"
start_program LUMIVEX_BUNDLE= LUMIVEX_LOG_MENU=1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null || true
xdotool key --window "$window" space
wait_for_line "$work/out.txt" '^Menu: shown, row 0, choice 0$' 60 "$app_pid" || fail "the menu did not show"
xdotool key --window "$window" s
desktop="$work/home/Desktop"
wait_for_line "$work/out.txt" "^Screenshot saved: $desktop/Lumivex1\.png$" 60 "$app_pid" || fail "no screenshot was saved"
read -r width height < <(identify -format '%w %h\n' "$desktop/Lumivex1.png")
convert "$desktop/Lumivex1.png" -depth 8 "$work/shot.ppm"
# The selected row's yellow text, 180 pixels above the bottom (as in the
# frame sharing run).
yellow="$(python3 "$here/support/count_pixels.py" yellow "$work/shot.ppm" $((width / 2 - 375)) $((height - 185)) 200 24)"
echo "the menu's selected row: $yellow yellow pixels"
((yellow > 100)) || fail "the installed program drew no menu text: its font was not found"
stop_program "$app_pid" "$work/out.txt" || fail "the installed program did not end cleanly"
app_pid=""
echo "PASS"
