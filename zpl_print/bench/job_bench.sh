#!/bin/bash
# The job benchmark in a wine prefix and display of its own (see job_bench.py):
#   zpl_print/bench/job_bench.sh [job_bench.py options] NAME=BIN_DIR...
# e.g. zpl_print/bench/job_bench.sh main=/tmp/main/build/x86_64/bin mine=build/x86_64/bin
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/wine-env"
wine_env_start
trap wine_env_stop EXIT
export WINE64
python3 "$here/zpl_print/bench/job_bench.py" "$@"
