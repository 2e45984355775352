#!/usr/bin/env bash
# Fetches the DuckDB C library and its header from the npm registry (integrity
# checked by npm), keeping only those two files under third_party/duckdb.
set -euo pipefail
cd "$(dirname "$0")/../.."
DEST=third_party/duckdb
VERSION=1.4.4
LIB_PKG="@duckdb/node-bindings-linux-x64@1.4.4-r.4"
LIB_INTEGRITY="sha512-jBTL/WvfwxLToFa/pVHfT6elMtltJGnc3wSuxZD9OfMltit9YUdVFS37vBFQzXMT1Z8OWjtSjMh+zPKxOwHLHA=="
HDR_PKG="duckdb@1.4.4"
HDR_INTEGRITY="sha512-hEJJ5hyVF0VLj3dmOLpsWrQR0b3d4Ykqtygm6iUXjHJDDnSqg/USKxcb5qvNrOhFYPgktayU6dXCtgPqcmmpog=="

if [ -f "$DEST/VERSION" ] && [ "$(cat "$DEST/VERSION")" = "$VERSION" ] && [ -f "$DEST/lib/libduckdb.so" ] && [ -f "$DEST/include/duckdb.h" ]; then
  exit 0
fi
echo "setup: fetching DuckDB $VERSION"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check() { # file, expected integrity
  local got="sha512-$(openssl dgst -sha512 -binary "$1" | base64 -w0)"
  [ "$got" = "$2" ] || { echo "setup: integrity mismatch for $1" >&2; exit 1; }
}
(cd "$work" && npm pack --silent "$LIB_PKG" "$HDR_PKG" >/dev/null)
check "$work"/duckdb-node-bindings-linux-x64-*.tgz "$LIB_INTEGRITY"
check "$work"/duckdb-"$VERSION".tgz "$HDR_INTEGRITY"
tar -xzf "$work"/duckdb-node-bindings-linux-x64-*.tgz -C "$work" package/libduckdb.so
mkdir -p "$work/h" && tar -xzf "$work"/duckdb-"$VERSION".tgz -C "$work/h" package/src/duckdb/src/include/duckdb.h
rm -rf "$DEST" && mkdir -p "$DEST/lib" "$DEST/include"
mv "$work/package/libduckdb.so" "$DEST/lib/"
mv "$work/h/package/src/duckdb/src/include/duckdb.h" "$DEST/include/"
echo "$VERSION" > "$DEST/VERSION"
