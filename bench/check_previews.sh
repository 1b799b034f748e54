#!/bin/sh
# The theme browser's previews, as the build rendered them, each show their
# theme: every one is there with its line in previews.tsv, its detail there
# (the mean edge of its objects, bench/FrameDetail.h, measured on the frame
# before it was saved) is at least MIN_DETAIL, and no two are the same file
# (two themes that both ended on a blank screen give the same bytes). A
# preview under a haze, blown out to a white blob or almost black measures
# well below any that shows its objects. Each theme's line is printed with
# its detail, and every offender is named with its theme's index; a folder
# without previews (a machine without an X server builds none) is skipped.
#
#   check_previews.sh RESOURCE_FOLDER
folder=$1
themes=92
min_detail=0.5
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
table="$folder/previews.tsv"
[ -s "$table" ] || fail "$table is missing"
echo "index	theme	level	seconds	detail"
for theme in $(seq 0 $((themes - 1))); do
  n=$((theme + 1))
  if [ ! -s "$folder/preview$n.jpg" ]; then
    fail "preview$n.jpg (theme $theme) is missing"
    continue
  fi
  line=$(awk -F '\t' -v t=$theme 'NR > 1 && $1 == t { print; exit }' "$table" 2>/dev/null)
  if [ -z "$line" ]; then
    fail "preview$n.jpg (theme $theme) has no line in previews.tsv"
    continue
  fi
  echo "$line" | awk -F '\t' '{ printf "%s\t%s\t%sdB\t%ss\t%s\n", $1, $2, $3, $4, $6 }'
  detail=$(echo "$line" | cut -f6)
  awk -v d="$detail" -v m=$min_detail 'BEGIN { exit !(d + 0 < m) }' &&
    fail "preview$n.jpg (theme $theme) shows little of its objects (detail $detail, at least $min_detail wanted)"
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
[ $failed -eq 0 ] && echo "PASS: $themes previews, none alike, each with a detail of at least $min_detail"
exit $failed
