#!/usr/bin/env bash
# Checks that the program's logic (src/core) stays apart from the windows: no
# file under src/core includes a header of Qt Widgets, Qt Charts or the PDF
# widgets, or a header of src/gui, whether directly or through another header.
# The compiler's record of the headers each core object read (the build's .d
# files) catches every path, a class header such as <QWidget> included
# through another header too; the #include lines catch headers that no
# object reads.
#
#   bash scripts/check-core-layer.sh [BUILD_DIR]     (default: build)
set -euo pipefail
# A CDPATH in the environment must not change where cd goes.
unset CDPATH
cd "$(dirname "$0")/.."
build=${1:-build}
# The Qt modules of windows, as a header's folder names them.
windowLibraries='Qt(Widgets|Charts|PdfWidgets|OpenGLWidgets|PrintSupport)'
found=0

# Headers named on the #include lines of the core's own files.
while IFS= read -r hit; do
  echo "src/core includes a window header: $hit"
  found=1
done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($windowLibraries/|([^\">]*/)?gui/)" src/core || true)

# Headers the compiler read for the objects of the libraries built from
# src/core, as the build lists them in core_libraries.txt.
list="$build/core_libraries.txt"
if [ ! -s "$list" ]; then
  echo "no list of the core's libraries in $build: configure and build it first" >&2
  exit 2
fi
while IFS= read -r library; do
  [ -n "$library" ] || continue
  objects="$build/CMakeFiles/$library.dir"
  if [ ! -d "$objects" ]; then
    echo "no build of $library in $build: build it first" >&2
    exit 2
  fi
  while IFS= read -r depfile; do
    while IFS= read -r header; do
      echo "$library: ${depfile#"$objects"/} reads a window header: $header"
      found=1
    done < <(tr ' \\' '\n\n' < "$depfile" | grep -E "/$windowLibraries/|(^|/)gui/" | sort -u || true)
  done < <(find "$objects" -name '*.o.d')
done < "$list"

if [ "$found" != 0 ]; then
  echo "The logic in src/core must not include window headers (see README, Layout)." >&2
  exit 1
fi
echo "core layer: no window header in src/core"
