#!/usr/bin/env bash
# Checks the include graph of the product code, so the libraries stay a
# one-way stack: platform <- engine <- input <- themes <- app ("is used by").
#
# A header "of ours" is one named in quotes (#include "folder/File.h"); system
# and library headers are named in angle brackets. The rules:
#   1. platform/ and Auralith/ include nothing of engine/, input/, themes/
#      or app/.
#   2. engine/ includes nothing of input/, themes/ or app/.
#   3. input/ includes nothing of themes/ or app/.
#   4. themes/ includes nothing of app/ or platform/.
#   5. Every source file in themes/ (themes/*.cpp: the theme source files and
#      the framework's own implementation files alike) includes exactly one
#      header of ours, "themes/ThemeFramework.h", and may add system headers.
#      Only the headers in themes/ bring in the engine, the audio arrays and
#      the MIDI state.
#   6. Only platform/ includes the SDL, X11, V4L2, libcurl and FFTW headers.
# Prints every offending line as file:line: text, with the rule it breaks,
# and fails when there is one.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

failed=0
report() {  # file:line:text, rule
  echo "$1"
  echo "    breaks: $2"
  failed=1
}

# Lines of the files under $1 (a folder) that include one of ours from a
# folder matching the extended pattern $2.
find_includes() {
  grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($2)/" -r --include='*.h' --include='*.cpp' "$1" 2>/dev/null
}

forbid() {  # folder, pattern, rule
  local line
  while IFS= read -r line; do report "$line" "$3"; done < <(find_includes "$1" "$2")
}

forbid platform 'engine|input|themes|app' "platform/ includes no higher folder"
forbid Auralith 'engine|input|themes|app' "Auralith/ includes no higher folder"
forbid engine 'input|themes|app' "engine/ includes nothing of input/, themes/ or app/"
forbid input 'themes|app' "input/ includes nothing of themes/ or app/"
forbid themes 'app|platform' "themes/ includes nothing of app/ or platform/"

for source in themes/*.cpp; do
  [[ -e "$source" ]] || continue
  framework=0
  while IFS= read -r line; do
    if [[ "$line" == *'"themes/ThemeFramework.h"'* ]]; then
      framework=1
    else
      report "$source:$line" "a theme source file includes themes/ThemeFramework.h and nothing else of ours"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$source")
  if ((framework == 0)); then
    report "$source:1: (no #include \"themes/ThemeFramework.h\")" \
      "a theme source file includes themes/ThemeFramework.h"
  fi
done

for folder in engine input themes app Auralith; do
  while IFS= read -r line; do
    report "$line" "only platform/ includes SDL, X11, V4L2, libcurl or FFTW headers"
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+<(SDL|X11/|linux/videodev|libv4l|curl/|fftw)' \
             -r --include='*.h' --include='*.cpp' "$folder" 2>/dev/null)
done

if ((failed)); then
  echo "include graph: FAILED" >&2
  exit 1
fi
echo "include graph: ok"
