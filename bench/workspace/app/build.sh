#!/usr/bin/env bash
# Builds the app with the tables workspace routed into bench/workspace/app/dist.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
ln -sfn "$root/frontend/node_modules" "$here/node_modules"
cd "$root/frontend"
PATH="$root/third_party/node/bin:$PATH" npx vite build --config "$here/vite.config.ts" --logLevel warn
