#!/bin/bash
# Renders the shapes page that the print host wrote (print_module_test) with the independent ZPL renderer and
# counts its pixels. Skips (77) when node or the renderer is not installed.
#   render_check.sh ARTIFACTS_DIR FIXTURES_DIR
set -u
artifacts=$1
renderer=$2/zpl_render
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null 2>&1 || [ ! -d "$renderer/node_modules/zpl-renderer-js" ]; then
  echo "SKIP: the ZPL renderer is not installed (run npm install in $renderer)"
  exit 77
fi
page=$artifacts/fields_page.zpl
[ -f "$page" ] || { echo "no page at $page: print_module_test writes it"; exit 1; }
node "$renderer/render.js" "$page" "$artifacts/fields_page.png" || { echo "renderer failed"; exit 1; }
PYTHONPATH=$renderer exec python3 "$here/count_pixels.py" "$artifacts/fields_page.png"
