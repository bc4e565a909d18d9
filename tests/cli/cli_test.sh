#!/usr/bin/env bash
# moban-cli over real files: every command answers, bytes in and out are exact,
# bad arguments give exit code 2 and one line on stderr.
set -u
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
passed=0; failed=0

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t CP936; }
check() { # name expected actual
  if [ "$2" == "$3" ]; then passed=$((passed+1)); else failed=$((failed+1)); echo "FAIL $1: expected [$2] got [$3]"; fi
}
check_rc2() { # name, command...
  local name="$1"; shift
  "$@" >/dev/null 2>"$T/err"; local rc=$?
  local lines; lines=$(wc -l < "$T/err")
  if [ "$rc" -eq 2 ] && [ "$lines" -eq 1 ]; then passed=$((passed+1)); else failed=$((failed+1)); echo "FAIL $name: rc=$rc stderr lines=$lines"; fi
}

# count: letters, digits, hanzi counted; punctuation and line breaks not.
printf 'ab C1' > "$T/a.txt"
check count-ascii "2 1 1 1 0 0 4" "$("$CLI" count "$T/a.txt")"
gbk $'你好，世界。\r\n' > "$T/b.txt"
check count-gbk "0 0 0 0 2 4 4" "$("$CLI" count "$T/b.txt")"

# ini-set then ini-get, with GBK section and key names.
"$CLI" ini-set "$T/c.ini" "$(gbk 字体设置)" "$(gbk 大小)" 17
check ini-get "17" "$("$CLI" ini-get "$T/c.ini" "$(gbk 字体设置)" "$(gbk 大小)" 0)"
check ini-default "dflt" "$("$CLI" ini-get "$T/c.ini" "$(gbk 字体设置)" nokey dflt)"
check ini-bytes "$(printf '[%s]\r\n%s=17\r\n' "$(gbk 字体设置)" "$(gbk 大小)" | od -An -tx1)" "$(od -An -tx1 < "$T/c.ini")"

# tree: a book with two chapters, as the tree files store it.
printf '[%s]\r\n0=%s^^-1\r\n1=%s^%s^0\r\n[%s]\r\n%s=3\r\n' "$(gbk 章节)" "$(gbk 第一卷)" "$(gbk 序章)" "$(gbk 第一卷)" "$(gbk 次数)" "$(gbk 次数1)" > "$T/a1.ini"
printf '[%s]\r\n0=D:\\book^^-1\r\n1=D:\\book\\x.txt^D:\\book^0\r\n[%s]\r\n%s=3\r\n' "$(gbk 章节)" "$(gbk 次数)" "$(gbk 次数1)" > "$T/a2.ini"
expected=$(printf '0\t1\t-1\t%s\tD:\\book\n1\t2\t0\t%s\tD:\\book\\x.txt' "$(gbk 第一卷)" "$(gbk 序章)")
check tree "$expected" "$("$CLI" tree "$T/a1.ini" "$T/a2.ini")"

# find / replace over GBK text.
gbk 'abc你好abc' > "$T/t.txt"; printf 'abc' > "$T/n.txt"; printf 'X' > "$T/r.txt"
check find-down "8" "$("$CLI" find "$T/t.txt" "$T/n.txt" 0 3 down exact)"
check find-up "1" "$("$CLI" find "$T/t.txt" "$T/n.txt" 7 3 up exact)"
check find-none "none" "$(printf 'zz' > "$T/z.txt"; "$CLI" find "$T/t.txt" "$T/z.txt" 0 0 down exact)"
check replace-all "$(gbk 'X你好X')" "$("$CLI" replace-all "$T/t.txt" "$T/n.txt" "$T/r.txt" exact)"
check replace-at "$(gbk 'X你好abc')" "$("$CLI" replace-at "$T/t.txt" 1 3 "$T/r.txt")"
# "€" is the one byte 0x80: the words after it are found where they are.
gbk $'单价9€，好书一本，再来好书。\r\n好书' > "$T/e.txt"; gbk '好书' > "$T/en.txt"
check find-after-euro "9" "$("$CLI" find "$T/e.txt" "$T/en.txt" 0 0 down exact)"
check find-after-euro-up "23" "$("$CLI" find "$T/e.txt" "$T/en.txt" 30 4 up exact)"
check replace-all-after-euro "$(gbk $'单价9€，X一本，再来X。\r\nX')" "$("$CLI" replace-all "$T/e.txt" "$T/en.txt" "$T/r.txt" exact)"

# card codec: decode(encode(x)) == x for GBK bytes.
gbk '张三，男，二十岁' > "$T/card.txt"
"$CLI" card-encode < "$T/card.txt" > "$T/card.enc"
"$CLI" card-decode < "$T/card.enc" > "$T/card.dec"
check card-roundtrip "$(od -An -tx1 < "$T/card.txt")" "$(od -An -tx1 < "$T/card.dec")"

# names: COUNT lines, each starting with the given surname.
out=$("$CLI" names 5 "$(gbk 欧阳)")
check names-count 5 "$(printf '%s\n' "$out" | wc -l)"
check names-surname 5 "$(printf '%s\n' "$out" | grep -c "^$(gbk 欧阳)")"

# decode-web: a UTF-8 page comes out as GBK.
printf '%s' '<title>墨伴</title>' > "$T/page.html"
check decode-web "$(gbk '<title>墨伴</title>' | od -An -tx1)" "$("$CLI" decode-web "$T/page.html" | od -An -tx1)"

# versions: kept, listed oldest first with size and count, read back; identical text kept once.
mkdir -p "$T/lib/书籍/书"
gbk '第一稿' > "$T/lib/书籍/书/章.txt"
check keep-version kept "$("$CLI" keep-version "$T/lib" "$T/lib/书籍/书/章.txt")"
check keep-identical identical "$("$CLI" keep-version "$T/lib" "$T/lib/书籍/书/章.txt")"
check versions-list "1 6 3" "$("$CLI" versions "$T/lib" "$T/lib/书籍/书/章.txt" | awk -F'\t' '{print $1, $3, $4}')"
check version-text "$(gbk '第一稿' | od -An -tx1)" "$("$CLI" version-text "$T/lib" "$T/lib/书籍/书/章.txt" 1 | od -An -tx1)"
check_rc2 version-text-none "$CLI" version-text "$T/lib" "$T/lib/书籍/书/章.txt" 2

# backup: the archive unzips with the system's unzip to the same bytes under the same
# Chinese names; versions stay out, a chapter imported from elsewhere comes in under its path.
mkdir -p "$T/lib/书籍/书/空" "$T/lib/配置/版本/章-1" "$T/外/面"
gbk '第二稿' > "$T/lib/书籍/书/章.txt"
gbk '大纲' > "$T/lib/配置/情节.txt"
gbk '别处' > "$T/外/面/导入章.txt"
wpath=$(printf '%s' "$T/外/面/导入章.txt" | tr / '\\')
printf '[%s]\r\n0=%s^^-1\r\n[%s]\r\n%s=2\r\n' "$(gbk 章节)" "$(gbk 导入章)" "$(gbk 次数)" "$(gbk 次数1)" > "$T/lib/配置/a1.ini"
printf '[%s]\r\n0=%s^^-1\r\n[%s]\r\n%s=2\r\n' "$(gbk 章节)" "$(gbk "$wpath")" "$(gbk 次数)" "$(gbk 次数1)" > "$T/lib/配置/a2.ini"
"$CLI" backup "$T/lib" "$T/备份.zip" >/dev/null
check backup-rc 0 $?
mkdir "$T/unz" && (cd "$T/unz" && unzip -q "$T/备份.zip")
check backup-books "$(od -An -tx1 < "$T/lib/书籍/书/章.txt")" "$(od -An -tx1 < "$T/unz/书籍/书/章.txt" 2>/dev/null)"
check backup-config "$(od -An -tx1 < "$T/lib/配置/情节.txt")" "$(od -An -tx1 < "$T/unz/配置/情节.txt" 2>/dev/null)"
check backup-imported "$(od -An -tx1 < "$T/外/面/导入章.txt")" "$(od -An -tx1 < "$T/unz/导入$T/外/面/导入章.txt" 2>/dev/null)"
check backup-empty-folder yes "$([ -d "$T/unz/书籍/书/空" ] && echo yes)"
check backup-no-versions no "$([ -e "$T/unz/配置/版本" ] && echo yes || echo no)"
check backup-tested 0 "$(unzip -tq "$T/备份.zip" >/dev/null; echo $?)"
check_rc2 backup-no-library "$CLI" backup "$T/does-not-exist" "$T/x.zip"

# typeset: the two-space indent, one empty line or none, full-width punctuation after hanzi only.
gbk $' 他说,好.\t\r\n\r\n\r\n3.14 \r\n' > "$T/ts.txt"
"$CLI" typeset "$T/ts.txt" "$T/ts1.txt"
check typeset "$(gbk $'　　他说，好。\r\n\r\n　　3.14\r\n' | od -An -tx1)" "$(od -An -tx1 < "$T/ts1.txt")"
"$CLI" typeset "$T/ts.txt" "$T/ts0.txt" --blank-lines 0
check typeset-no-blank "$(gbk $'　　他说，好。\r\n　　3.14\r\n' | od -An -tx1)" "$(od -An -tx1 < "$T/ts0.txt")"

# export: the book's chapters in tree order into one TXT; a missing chapter is left out and named.
mkdir -p "$T/lib2/books/b"
W=$(printf '%s' "$T/lib2/books/b" | tr / '\\')
gbk $'甲,"<&>"\r\n' > "$T/lib2/books/b/c1.txt"
mkdir -p "$T/lib2/配置"
printf '[%s]\r\n0=%s^^-1\r\n1=%s^%s^0\r\n2=%s^%s^0\r\n[%s]\r\n%s=4\r\n' "$(gbk 章节)" "$(gbk 书)" "$(gbk 第一章)" "$(gbk 书)" "$(gbk 第二章)" "$(gbk 书)" "$(gbk 次数)" "$(gbk 次数1)" > "$T/lib2/配置/a1.ini"
printf '[%s]\r\n0=%s^^-1\r\n1=%s\\c1.txt^%s^0\r\n2=%s\\c2.txt^%s^0\r\n[%s]\r\n%s=4\r\n' "$(gbk 章节)" "$W" "$W" "$W" "$W" "$W" "$(gbk 次数)" "$(gbk 次数1)" > "$T/lib2/配置/a2.ini"
"$CLI" export "$T/lib2" "$(gbk 书)" --txt "$T/book.txt" 2> "$T/export.err"; rc=$?
check export-rc 0 "$rc"
check export-txt "$(gbk $'书\r\n\r\n第一章\r\n甲,"<&>"\r\n' | od -An -tx1)" "$(od -An -tx1 < "$T/book.txt")"
check export-missing-named 1 "$(grep -c 'c2.txt' "$T/export.err")"
"$CLI" export "$T/lib2" "$(gbk 书)" --txt "$T/book8.txt" --utf8 2>/dev/null
check export-utf8 "$(printf '\xef\xbb\xbf书\r\n\r\n第一章\r\n甲,"<&>"\r\n' | od -An -tx1)" "$(od -An -tx1 < "$T/book8.txt")"
"$CLI" export "$T/lib2" "$(gbk 书)" --epub "$T/book.epub" 2> "$T/export.err"; rc=$?
check export-epub-rc 0 "$rc"
check export-epub-mimetype "mimetypeapplication/epub+zip" "$(dd bs=1 skip=30 count=28 2>/dev/null < "$T/book.epub")"
check export-epub-missing-named 1 "$(grep -c 'c2.txt' "$T/export.err")"

# find-all and replace-all-book over the same library: one line per match (path, line, byte
# offset), the missing chapter named; the replacement versions the changed chapter.
gbk $'甲乙\r\nAB 乙 ab\r\n' > "$T/lib2/books/b/c1.txt"
check find-all "$(printf '%s\\c1.txt\t2\t9' "$W")" "$("$CLI" find-all "$T/lib2" "$(gbk 书)" "$(gbk 乙)" 2>/dev/null | tail -1)"
check find-all-case "2" "$("$CLI" find-all "$T/lib2" '*' ab --case 2>/dev/null | wc -l | tr -d ' ')"
"$CLI" find-all "$T/lib2" "$(gbk 书)" ab 2> "$T/findall.err" >/dev/null; rc=$?
check find-all-missing "1 1" "$rc $(grep -c 'c2.txt' "$T/findall.err")"
"$CLI" replace-all-book "$T/lib2" "$(gbk 书)" "$(gbk 乙)" "$(gbk 丙)" > "$T/replace.out" 2>/dev/null
check replace-all-book "$(gbk $'甲丙\r\nAB 丙 ab\r\n' | od -An -tx1)" "$(od -An -tx1 < "$T/lib2/books/b/c1.txt")"
check replace-all-book-out "replaced 2 in 1 chapters" "$(cat "$T/replace.out")"
check replace-all-book-version "1" "$("$CLI" versions "$T/lib2" "$T/lib2/books/b/c1.txt" | wc -l | tr -d ' ')"

# stats: one line per day, the books of a day summed; a damaged line counts for nothing.
mkdir -p "$T/lib/配置"
gbk '日期,书名,新增,删除,分钟
2026-12-01,甲,100,30,20
2026-12-01,乙,50,0,5
坏了的一行
2026-12-03,甲,10,40,2
2026-12-09,甲,1,0,1' > "$T/lib/配置/码字统计.csv"
check stats-all "$(printf '2026-12-01\t150\t30\t120\t25\n2026-12-03\t10\t40\t-30\t2\n2026-12-09\t1\t0\t1\t1')" "$("$CLI" stats "$T/lib")"
check stats-range "$(printf '2026-12-03\t10\t40\t-30\t2')" "$("$CLI" stats "$T/lib" 2026-12-02 2026-12-08)"
check stats-none "" "$("$CLI" stats "$T/empty-lib")"
check_rc2 stats-bad-date "$CLI" stats "$T/lib" 2026-02-30

# check-words: every list file of the folder at once (GBK and UTF-8 with a byte-order mark),
# the whitelist, a damaged line skipped and counted; a missing folder is no error.
mkdir -p "$T/words"
gbk $'# 注释\r\n敏感\r\n在坐@在座\r\n' > "$T/words/敏感词.txt"
printf '\xef\xbb\xbf然后\r\n' > "$T/words/白名单.txt"
printf '\xef\xbb\xbf然后呢\r\n\xe6\x95\r\n' > "$T/words/口头禅.txt"
gbk '啊敏感在坐然后然后呢' > "$T/cw.txt"
expected=$(printf '2\t4\t%s\t%s\n6\t4\t%s\t%s\n14\t6\t%s\t%s' "$(gbk 敏感词)" "$(gbk 敏感)" "$(gbk 敏感词)" "$(gbk 在坐)" "$(gbk 口头禅)" "$(gbk 然后呢)")
check check-words "$expected" "$("$CLI" check-words "$T/words" "$T/cw.txt" 2> "$T/cw.err")"
check check-words-damaged 1 "$(grep -c '1 damaged' "$T/cw.err")"
check check-words-no-folder "" "$("$CLI" check-words "$T/no-words" "$T/cw.txt")"

# bad arguments
check_rc2 no-command "$CLI"
check_rc2 unknown "$CLI" frobnicate
check_rc2 count-missing-file "$CLI" count "$T/does-not-exist"
check_rc2 find-bad-direction "$CLI" find "$T/t.txt" "$T/n.txt" 1 3 sideways exact
check_rc2 names-not-number "$CLI" names many
check_rc2 typeset-bad-blank "$CLI" typeset "$T/ts.txt" "$T/ts2.txt" --blank-lines 2
check_rc2 export-no-book "$CLI" export "$T/lib2" nobook --txt "$T/none.txt"
check_rc2 check-words-missing-file "$CLI" check-words "$T/words" "$T/does-not-exist"
check_rc2 find-all-no-book "$CLI" find-all "$T/lib2" nobook x
check_rc2 find-all-bad-switch "$CLI" find-all "$T/lib2" "$(gbk 书)" x --nocase
check_rc2 replace-all-book-short "$CLI" replace-all-book "$T/lib2" "$(gbk 书)" x
check_rc2 export-no-format "$CLI" export "$T/lib2" "$(gbk 书)" "$T/none.txt"
check_rc2 export-epub-no-utf8 "$CLI" export "$T/lib2" "$(gbk 书)" --epub "$T/none.epub" --utf8

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
