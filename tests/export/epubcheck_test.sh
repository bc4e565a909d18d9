#!/usr/bin/env bash
# moban-cli's EPUB of a book with commas, quotes, <, &, four-byte characters, an empty
# chapter, a missing file and a volume passes epubcheck with no error and no warning.
# Skipped (exit 77) where Java or epubcheck is not installed.
set -u
CLI="$1"
# /usr/bin/epubcheck is the jar itself, started through binfmt_misc where the system has it
# registered (not in every container): java runs it the same everywhere.
JAR=/usr/share/java/epubcheck.jar
if ! command -v java >/dev/null || [ ! -f "$JAR" ]; then
  echo "SKIPPED: epubcheck needs java and Debian's epubcheck package (scripts/setup.sh installs both)"
  exit 77
fi
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GB18030; }

B="$T/lib/书籍/卷一"
mkdir -p "$B" "$T/lib/配置"
W=$(printf '%s' "$B" | tr / '\\')
gbk $'　　他说,"好"<b>&amp;\'引\'\r\n\r\n  第二行 𠀀𪚥\r\n' > "$B/c1.txt"
: > "$B/c2.txt"
gbk $'卷中一章 1<2 & 3>2\n' > "$B/c4.txt"
gbk $'无名之章\r\n' > "$B/c5.txt"
# 0 the book; 1, 2 chapters; 3 a chapter whose file is gone; 4 a volume with 5 and 6; 7 a last chapter.
names=("卷,一 <&> \"书\"" '第一章 “开始”' '第二章 <空>' '第三章 丢失' '第二卷 A&B' '第四章 𠀀' '    ' '尾声 𪚥')
paths=("$W" "$W\\c1.txt" "$W\\c2.txt" "$W\\c3.txt" "$W\\vol" "$W\\c4.txt" "$W\\c5.txt" "$W\\c7.txt")
parents=(-1 0 0 0 0 4 4 0)
gbk '尾声' > "$B/c7.txt"
{
  printf '[%s]\r\n' "$(gbk 章节)"
  for i in "${!names[@]}"; do
    p=${parents[$i]}; pt=""; [ "$p" -ge 0 ] && pt=${names[$p]}
    printf '%s=%s^%s^%s\r\n' "$i" "$(gbk "${names[$i]}")" "$(gbk "$pt")" "$p"
  done
  printf '[%s]\r\n%s=%s\r\n' "$(gbk 次数)" "$(gbk 次数1)" "$(( ${#names[@]} + 1 ))"
} > "$T/lib/配置/a1.ini"
{
  printf '[%s]\r\n' "$(gbk 章节)"
  for i in "${!paths[@]}"; do
    p=${parents[$i]}; pt=""; [ "$p" -ge 0 ] && pt=${paths[$p]}
    printf '%s=%s^%s^%s\r\n' "$i" "$(gbk "${paths[$i]}")" "$(gbk "$pt")" "$p"
  done
  printf '[%s]\r\n%s=%s\r\n' "$(gbk 次数)" "$(gbk 次数1)" "$(( ${#paths[@]} + 1 ))"
} > "$T/lib/配置/a2.ini"
printf '[%s]\r\n%s=%s\r\n' "$(gbk 导出)" "$(gbk 作者)" "$(gbk '青灯 & "墨伴" <𠀀>')" > "$T/lib/配置/color.ini"

failed=0
for typeset in "" --typeset; do
  out="$T/book$typeset.epub"
  "$CLI" export "$T/lib" "$(gbk "${names[0]}")" --epub "$out" $typeset 2> "$T/export.err"
  rc=$?
  if [ "$rc" -ne 0 ] || [ "$(grep -c 'c3.txt' "$T/export.err")" -ne 1 ]; then
    echo "FAIL export $typeset: rc=$rc"; cat "$T/export.err"; failed=1; continue
  fi
  # epubcheck ends with "No errors or warnings detected." only when there are neither.
  java -jar "$JAR" "$out" > "$T/check.out" 2>&1
  rc=$?
  if [ "$rc" -ne 0 ] || ! grep -q 'No errors or warnings detected' "$T/check.out"; then
    echo "FAIL epubcheck $typeset: rc=$rc"; cat "$T/check.out"; failed=1
  else
    echo "epubcheck $typeset: no errors or warnings"
  fi
done
exit $failed
