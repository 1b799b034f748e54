#!/bin/sh
# The theme browser's previews, as the build rendered them, each show their
# theme: no two of them are the same file (two themes that both ended on a
# blank screen give the same bytes), and none is almost all white (more than
# 90% of its pixels with every channel above 90%) or almost all black (more
# than 97% with every channel below 4%), the screens a theme shows when its
# level throws its objects away or its glow and trails saturate. Every
# offender is named with its theme's index; a folder without previews (a
# machine without an X server builds none) is skipped.
#
#   check_previews.sh RESOURCE_FOLDER
folder=$1
themes=92
skip=77
found=0
for n in $(seq 1 $themes); do [ -s "$folder/preview$n.jpg" ] && found=$((found + 1)); done
if [ $found -eq 0 ]; then
  echo "SKIP: no previews in $folder"
  exit $skip
fi
failed=0
fail() {
  echo "FAIL: $1"
  failed=1
}
for n in $(seq 1 $themes); do
  file="$folder/preview$n.jpg"
  if [ ! -s "$file" ]; then
    fail "preview$n.jpg (theme $((n - 1))) is missing"
    continue
  fi
  # The share of pixels whose three channels are all past the threshold.
  white=$(convert "$file" -threshold 90% -separate -evaluate-sequence min -format '%[fx:mean]' info:)
  black=$(convert "$file" -negate -threshold 96% -separate -evaluate-sequence min -format '%[fx:mean]' info:)
  awk -v s="$white" 'BEGIN { exit !(s > 0.90) }' && fail "preview$n.jpg (theme $((n - 1))) is almost all white ($white)"
  awk -v s="$black" 'BEGIN { exit !(s > 0.97) }' && fail "preview$n.jpg (theme $((n - 1))) is almost all black ($black)"
done
# Files with the same bytes, one line per group, each with its theme.
same=$(cd "$folder" && md5sum preview*.jpg | sort | awk '
  function named(f) { n = f; gsub(/[^0-9]/, "", n); return f " (theme " n - 1 ")" }
  $1 == last { group = group ", " named($2); count++; next }
  { if (count > 1) print group; group = named($2); count = 1; last = $1 }
  END { if (count > 1) print group }')
if [ -n "$same" ]; then
  echo "$same" | while read -r group; do echo "FAIL: identical previews: $group"; done
  failed=1
fi
[ $failed -eq 0 ] && echo "PASS: $themes previews, none alike, none almost all white or black"
exit $failed
