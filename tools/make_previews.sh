#!/bin/sh
# Renders the theme browser's previews into the resource folder: each
# theme's last frame after a second of the frame benchmark's fixed signal,
# on a private X server so no window shows on the user's desktop.
#
#   make_previews.sh BENCH_FRAMES RESOURCE_FOLDER
#
# A machine without xvfb-run, or where the render fails, builds on without
# previews: the browser keeps each cell's title and place without a picture.
bench=$1
folder=$2
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "make_previews: no xvfb-run; the theme previews are left out" >&2
  exit 0
fi
if ! xvfb-run -a -s "-screen 0 640x480x24 +extension GLX -nolisten tcp" \
    env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
    "$bench" --size 320x240 --frames 60 --no-scenes --themes all --previews "$folder" >/dev/null 2>&1; then
  echo "make_previews: the themes could not be rendered; the previews made so far are kept" >&2
fi
exit 0
