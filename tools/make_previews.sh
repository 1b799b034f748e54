#!/bin/sh
# Renders the theme browser's previews into the resource folder, each theme
# at the moment and level where it shows the most of its objects: the look
# benchmark runs it with its music at a few levels, from the quiet of a soft
# song to a loud master, and measures the detail of its frames at several
# moments of each run (bench/FrameDetail.h: the contrast of its objects'
# edges, where a haze, a blown-out blob or black count for nothing).
# Trails, glows and particle clouds start from black, some themes grow for
# seconds and others drown in their own glow at one level and not at
# another, so no one moment or level suits them all. The moments fall 0.6 s
# apart, on every part of the music's beat. The search runs in a small part
# of the window, where a frame costs a fraction of a full one and measures
# about the same; the frame it chose is then rendered at the preview's size,
# and its moment, level and detail noted in RESOURCE_FOLDER/previews.tsv,
# which bench/check_previews.sh judges. The benchmark's clock and music are
# its own, so a render gives the same pictures on any machine and at any
# load.
#
#   make_previews.sh BENCH_LOOK RESOURCE_FOLDER [THEMES]
#
# THEMES, a comma-separated list of theme indices, renders only those (the
# table keeps the other themes' lines). The themes are dealt to sixteen
# processes (theme i to process i % 16, small shares, so that the last to
# end does not keep the others' cores idle long) that run side by side on
# one private X server, so no window shows on the user's desktop, each with
# one rasteriser thread unless LP_NUM_THREADS says otherwise. The deal is
# the same whatever the machine's cores, and so are the pictures. The count of
# themes done is shown as they finish: in place on a terminal, a line each
# in a log. A machine without Xvfb, or where the render fails, builds on
# without previews: the browser keeps each cell's title and place without a
# picture.
bench=$1
folder=$2
LC_ALL=C  # the moments' decimal points, for seq, awk and the benchmark alike
export LC_ALL
themes=$(echo "${3:-$(seq -s, 0 91)}" | tr , ' ')
search_size=80x60
size=320x240
moments=$(seq -s, 0.6 0.6 4.2)
levels=-40,-20,-8
workers=16
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "make_previews: no Xvfb; the theme previews are left out" >&2
  exit 0
fi
work=$(mktemp -d /tmp/lumivex-previews-XXXXXX)
Xvfb -displayfd 3 -screen 0 640x480x24 +extension GLX -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
while [ ! -s "$work/display" ]; do
  if ! kill -0 $server 2>/dev/null; then
    echo "make_previews: the X server did not start; the theme previews are left out" >&2
    exit 0
  fi
  sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 LP_NUM_THREADS=${LP_NUM_THREADS-0}

# Theme i goes to worker i % workers, one process of the benchmark that
# renders its themes one after the other and prints a line "preview" as each
# is saved (tab-separated: index, name, level, seconds, the detail found in
# the search, the saved frame's); a failure is noted in $work/failed.
total=$(echo $themes | wc -w)
pids=""
k=0
while [ $k -lt $workers ]; do
  list=$(i=0; for theme in $themes; do [ $((i % workers)) -eq $k ] && echo "$theme"; i=$((i + 1)); done | paste -sd, -)
  k=$((k + 1))
  [ -n "$list" ] || continue
  {
    "$bench" --size $size --search $search_size --seconds "$moments" --levels "$levels" --themes "$list" \
      --previews "$folder" >"$work/worker$k" 2>/dev/null || echo "$list" >>"$work/failed"
  } &
  pids="$pids $!"
done
# The count, in place on a terminal, a line a theme in a log, until every
# worker has ended.
shown=0
running=1
while [ $running -eq 1 ]; do
  sleep 0.5
  running=0
  for pid in $pids; do kill -0 "$pid" 2>/dev/null && running=1; done
  finished=$(cat "$work"/worker* 2>/dev/null | grep -c '^preview')
  if [ -t 1 ]; then
    [ "$finished" -gt "$shown" ] && printf '\rmake_previews: theme %d of %d' "$finished" "$total"
    [ $running -eq 1 ] || echo
  else
    while [ "$shown" -lt "$finished" ]; do
      echo "make_previews: theme $((shown + 1)) of $total"
      shown=$((shown + 1))
    done
  fi
  shown=$finished
done
for pid in $pids; do wait $pid; done
# The table keeps the lines of the themes not rendered this time.
{
  printf 'index\ttheme\tlevel\tseconds\tsearch\tdetail\n'
  {
    [ -s "$folder/previews.tsv" ] && tail -n +2 "$folder/previews.tsv" |
      awk -v rendered=" $themes " 'index(rendered, " " $1 " ") == 0'
    cat "$work"/worker* 2>/dev/null | grep '^preview' | cut -f2-
  } | sort -n
} >"$work/previews.tsv"
mv "$work/previews.tsv" "$folder/previews.tsv"
if [ -s "$work/failed" ]; then
  echo "make_previews: some themes could not be rendered; the previews made so far are kept" >&2
fi
exit 0
