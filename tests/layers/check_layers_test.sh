#!/usr/bin/env bash
# The layer check passes on a tree that only looks down and fails on one
# planted upward include and on one sideways include.
set -euo pipefail
script="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree/host" "$tree/core/graph" "$tree/core/threads" "$tree/core/containers" "$tree/frame"
echo '#pragma once' > "$tree/host/kernel.h"
printf '#include "host/kernel.h"\n#include <vector>\n' > "$tree/core/graph/graph.h"
printf '#include "core/graph/graph.h"\n#include "frame/factory.h"\n' > "$tree/frame/factory.h"
bash "$script" "$tree" > /dev/null

printf '#include "frame/factory.h"\n' > "$tree/core/graph/graph.cpp"
if bash "$script" "$tree" 2> /dev/null; then echo "upward include not caught"; exit 1; fi
rm "$tree/core/graph/graph.cpp"

printf '#include "core/containers/list.h"\n' > "$tree/core/threads/worker.h"
if bash "$script" "$tree" 2> /dev/null; then echo "sideways include not caught"; exit 1; fi
rm "$tree/core/threads/worker.h"

mkdir -p "$tree/core/unranked" && echo '#pragma once' > "$tree/core/unranked/x.h"
if bash "$script" "$tree" 2> /dev/null; then echo "unranked folder not caught"; exit 1; fi
echo "layer check script: ok"
