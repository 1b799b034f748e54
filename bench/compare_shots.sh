#!/usr/bin/env bash
# Compares two folders written by bench/run_themes.sh (say, before and after
# a change): per theme, the two runs' figures side by side and how far the
# last frames differ, as the largest difference of one colour channel (0-255)
# and the share of pixels that differ at all.
#
#   bench/compare_shots.sh BEFORE_DIR AFTER_DIR
#
# Both runs must have drawn the same frames: the same --frames, --size and
# the steady clock bench_frames runs on. A theme whose frame is
# missing on one side shows "-" for its picture columns.
set -euo pipefail
(($# == 2)) || { echo "usage: $0 BEFORE_DIR AFTER_DIR" >&2; exit 2; }
before=$1
after=$2
command -v compare >/dev/null || { echo "$0: needs ImageMagick's compare and convert" >&2; exit 1; }

# The figures of one theme's line, from its end (theme names hold spaces):
# fps mean p95 ours switch peakMB.
figures() {
  awk -v t="$2" '$1 == t && NF >= 10 { print $(NF-7), $(NF-6), $(NF-5), $(NF-4), $(NF-2), $NF; exit }' \
    "$1/lines.txt" 2>/dev/null
}
name() {
  awk -v t="$2" '$1 == t && NF >= 10 { $1 = ""; NF -= 8; sub(/^ /, ""); print; exit }' "$1/lines.txt" 2>/dev/null
}

sed -n 's/^# /# before: /p' "$before/lines.txt" 2>/dev/null || true
sed -n 's/^# /# after: /p' "$after/lines.txt" 2>/dev/null || true
printf "%-4s %-22s | %-13s %-15s %-15s %-13s %-15s %-11s | %-7s %-8s\n" idx theme "fps" "mean ms" "p95 ms" \
  "ours ms" "switch ms" "peak MB" "max ch" "differ"
themes=$(ls "$before" "$after" | sed -n 's/^theme\([0-9]*\)\.png$/\1/p' | sort -n | uniq)
for theme in $themes; do
  a="$before/theme$theme.png"
  b="$after/theme$theme.png"
  max="-"
  share="-"
  if [[ -f "$a" && -f "$b" ]]; then
    max=$(convert "$a" "$b" -compose difference -composite -channel RGB -separate -evaluate-sequence max \
      -format "%[fx:round(maxima*255)]" info:)
    pixels=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
    total=$(identify -format "%[fx:w*h]" "$a")
    share=$(awk -v p="${pixels%% *}" -v t="$total" 'BEGIN { printf "%.3f%%", 100 * p / t }')
  fi
  read -r fa ma pa oa sa ra <<<"$(figures "$before" "$theme")" || true
  read -r fb mb pb ob sb rb <<<"$(figures "$after" "$theme")" || true
  label=$(name "$before" "$theme")
  [[ -n "$label" ]] || label=$(name "$after" "$theme")
  printf "%-4s %-22s | %-13s %-15s %-15s %-13s %-15s %-11s | %-7s %-8s\n" "$theme" "${label:0:22}" \
    "${fa:--}>${fb:--}" "${ma:--}>${mb:--}" "${pa:--}>${pb:--}" "${oa:--}>${ob:--}" "${sa:--}>${sb:--}" \
    "${ra:--}>${rb:--}" "$max" "$share"
done
