#!/bin/sh
# Runs a test program beside a private, unlocked GNOME Keyring. Meant to run
# inside `dbus-run-session`, so the keyring and its bus end with the test.
# Everything it stores lives in a temporary HOME that is removed afterwards.
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/gw-keyring-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_RUNTIME_DIR="$scratch/runtime" XDG_STATE_HOME="$scratch/state"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The password unlocks (and here first creates) the login keyring; it only protects this throwaway one.
eval "$(printf '%s' 'gw-test-keyring-password' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
"$@"
