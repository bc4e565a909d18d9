#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's prefix and display; exit code passes through.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
{
  flock 9
  moban_start_display
  moban_make_prefix
} 9>"$(dirname "$WINEPREFIX")/.wine-setup.lock"
wine "$@"
