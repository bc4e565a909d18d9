#!/usr/bin/env bash
# The texts of the skin on a system without the faces the look names (宋体, 黑体): a Wine
# prefix made without the Chinese face replacements, running the tests that read drawn text.
set -u
TESTS="$1"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export MOBAN_WINEPREFIX="$ROOT/build/noface-prefix" MOBAN_NO_FACE_REPLACEMENTS=1
. "$ROOT/scripts/wine-env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
{ flock 9; moban_start_display; moban_make_prefix; } 9>"$(dirname "$WINEPREFIX")/.wine-setup.lock"
# The prefix really lacks them: otherwise this test would prove nothing.
if wine reg query 'HKCU\Software\Wine\Fonts\Replacements' 2>/dev/null | grep -qi 'WenQuanYi'; then
  echo "without_faces: the prefix has the face replacements"; exit 1
fi
cd "$(dirname "$TESTS")"
exec wine "$TESTS" --gtest_filter='SkinMessageBoxTest.TheBoxFadesIn*:LabelContrast.*:SkinKeyboard*'
