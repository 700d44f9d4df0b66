#!/bin/sh
# Builds vsqx2vsq and converts the bundled example song to examples/demo.vsq.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vsqx2vsq -j "$(nproc)"
build/release/cli/vsqx2vsq examples/demo.vsqx
echo "Wrote examples/demo.vsq"
