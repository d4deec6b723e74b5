#!/usr/bin/env bash
# Names in the depfile as make or ninja reads them, and what a page looked for and did not
# find. Each odd name (after an "f": a "*" alone would find "." and ".." first) is the only
# file of its own folder, found by a wildcard: the page is
# built, touching the file rebuilds it, a second run does nothing. A name ninja reads apart
# into names that do not exist rebuilds its page at every run under ninja; a name either tool
# would misread ends tq's run with exit 1 and no page. Then: a missing part, definition file
# and function argument, made later; a wildcard's new match and its missing folder; a ".."
# through a symbolic link and one past a missing folder; a page that looks into the folder
# the pages are written to.
# Usage: depfile_names_test.sh TQ_BINARY TOOL (ninja or make)
set -euo pipefail
tq=$1
tool=$2
command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT; [ -n "${KEEP:-}" ] && trap - EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Names make and ninja both read as written; names ninja ends at one of its characters.
both=() split=()
for c in '!' '#' '$' '%' '(' ')' '+' ',' '-' '.' ':' '@' '[' ']' '_' '{' '}' '~' '\'; do
  both+=("a${c}b")
done
for c in '"' '&' "'" '*' '<' '>' '?' '^' '`'; do split+=("a${c}b"); done
both+=('a  b' 'a   b' ' a' '#a' '$a' '%' '%a%' 'a:b:c' '~a' 'a\\b' 'a\%b' 'a()' 'a$(b)c' 'a]b[')
split+=('a&')
for ((b = 0x80; b <= 0xFF; b++)); do both+=("a$(printf "\\x$(printf %02x "$b")")b"); done
# Names tq refuses, each with the character its report names.
refused=('a=b' '=' 'a;b' ';' 'a|b' '|' $'a\tb' $'a\rb' $'a\nb' $'a\x01b' $'a\x1fb' $'a\x7fb'
  'a\ b' 'a\#b' 'a\:b' 'a\$b' 'a\' 'a ' 'a:' 'a[b]c' 'x(y)')

page=0
declare -A page_of
add_odd() { # NAME: a page whose wildcard finds NAME
  page=$((page + 1))
  mkdir "d$page"
  printf x > "d$page/f$1"
  printf '%%get_file_filesize(d%s/f*)%%\r\n' "$page" > "p$page.tq"
  page_of[$1]=p$page
}
for n in "${both[@]}" "${split[@]}"; do add_odd "$n"; done
odd_pages=$page

# Everything starts old, so that a touch is newer than any page built.
find . -exec touch -d '2020-01-01 00:00:00' {} +

write_build_files() {
  if [ "$tool" = ninja ]; then
    {
      printf 'rule tq\n  command = %s --output $out --depfile $out.d -- $in > /dev/null 2>> tq.log && echo BUILT $out\n' "$tq"
      printf '  description = TQ $out\n  depfile = $out.d\n  deps = gcc\n'
      for f in *.tq; do printf 'build out/%s.html: tq %s\n' "${f%.tq}" "$f"; done
    } > build.ninja
  else
    cat > Makefile << 'MAKE'
PAGES := $(patsubst %.tq,out/%.html,$(wildcard *.tq))
all: $(PAGES)
out/%.html: %.tq
	@mkdir -p out
	@$(TQ) --output $@ --depfile $@.d -- $< > /dev/null 2>> tq.log && echo BUILT $@
-include $(PAGES:=.d)
MAKE
  fi
}
# Runs the tool and gives the pages it rebuilt, sorted, on one line.
build() {
  local log
  if [ "$tool" = ninja ]; then
    log=$(ninja 2>&1) || { echo "$log" | tail -5; return 1; }
  else
    log=$(make TQ="$tq" 2>&1) || { echo "$log" | tail -5; return 1; }
  fi
  { grep -o 'BUILT out/[^ ]*' <<< "$log" || true; } | sed 's|.*/||; s|\.html$||' | sort | tr '\n' ' ' |
    sed 's/ $//'
}
# expect WHAT PAGES: the build rebuilds exactly PAGES (names of sources, in any order).
expect() {
  local got want
  got=$(build) || { fail "$1: the build failed: $got"; return; }
  want=$(tr ' ' '\n' <<< "$2" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" != "$want" ]; then fail "$1: rebuilt '$got', expected '$want'"; else echo "ok: $1"; fi
}
touch_now() {
  sleep 0.05  # a clock step between the pages written and the touch
  touch -- "$@"
}
all_odd=$(for ((i = 1; i <= odd_pages; i++)); do printf 'p%s ' "$i"; done)
split_pages=$(for n in "${split[@]}"; do printf '%s ' "${page_of[$n]}"; done)
# ninja reads a split name as names that do not exist: such a page is built at every run.
every_run=""
[ "$tool" = ninja ] && every_run=$split_pages

write_build_files
expect "first build of ${#both[@]} names both tools read and ${#split[@]} ninja splits" "$all_odd"
expect "second run" "$every_run"
for ((i = 1; i <= odd_pages; i++)); do touch_now d$i/*; done
expect "each file touched" "$all_odd"
expect "run after the touch" "$every_run"

# A name either tool would misread: exit 1, a report naming the character, nothing written.
mkdir refused
for n in "${refused[@]}"; do
  rm -rf refused/*
  mkdir refused/d
  printf x > "refused/d/f$n"
  printf '%%get_file_filesize(d/f*)%%\r\n' > refused/page.tq
  set +e
  "$tq" --output refused/page.html --depfile refused/page.d refused/page 2> refused/err > /dev/null
  rc=$?
  set -e
  if [ "$rc" != 1 ] || [ -e refused/page.html ] || [ -e refused/page.d ] ||
    ! grep -q 'Failure: depfile name error' refused/err; then
    fail "refused name $(printf %q "$n"): exit $rc, $(ls refused | tr '\n' ' ')$(cat refused/err)"
  fi
done
echo "ok: ${#refused[@]} refused names"
# A ninja piece that exists: the name is refused too.
rm -rf refused/*
mkdir refused/d
printf x > "refused/d/fa&b"
printf x > refused/d/fa
printf '%%get_file_filesize(d/f*)%%\r\n' > refused/page.tq
if "$tq" --output refused/page.html --depfile refused/page.d refused/page > /dev/null 2>&1; then
  fail "a name whose ninja piece exists was written"
fi
rm -rf refused

# What a page looked for and did not find is made later.
mkdir wild link_target link_target/sub
printf '%%insert_file%% later/part.txt\r\n' > part.tq
printf '%%insert_file_aspre%% later/pre.txt\r\n' > pre.tq
printf '%%include_usr%% defs/later.txt\r\n<p>$x$</p>\r\n' > defs.tq
printf '<p>%%get_file_filesize(later.bin)%%</p>\r\n' > arg.tq
printf '<p>%%get_file_filesize(wild/*.txt)%%</p>\r\n' > wild.tq
printf '<p>%%get_file_filesize(nowild/*.txt)%%</p>\r\n' > nowild.tq
# "link/.." is link_target, not ".": the part read is link_target/part.txt.
ln -s link_target/sub link
printf 'real\r\n' > link_target/part.txt
printf 'decoy\r\n' > part.txt
printf '%%insert_file%% link/../part.txt\r\n' > dotdot.tq
# Names make or ninja would read specially when written relative.
printf 'tilde\r\n' > '~x.txt'
printf 'special\r\n' > .IGNORE
printf '%%insert_file%% ~x.txt\r\n%%insert_file%% .IGNORE\r\n' > special.tq
# A page that looks into the folder the pages are written to.
printf '<p>%%get_file_filesize(out/*.none)%%</p>\r\n' > outdir.tq
find . -newer p1.tq -exec touch -h -d '2020-01-01 00:00:00' {} +
write_build_files
missing="part pre defs arg nowild outdir $every_run"
expect "new pages" "part pre defs arg wild nowild dotdot special outdir $every_run"
expect "missing files: their pages at every run" "$missing"
mkdir later defs nowild
printf 'made\r\n' > later/part.txt
printf 'made\r\n' > later/pre.txt
printf '$x$=made\r\n' > defs/later.txt
printf '1234' > later.bin
printf 'abc' > wild/new.txt
expect "missing files made, a wildcard's new match" "part pre defs arg wild nowild outdir $every_run"
for p in part pre defs; do grep -q made "out/$p.html" || fail "out/$p.html does not hold the file made"; done
grep -q '>4<' out/arg.html || fail "out/arg.html does not hold the size of later.bin"
grep -q '>3<' out/wild.html || fail "out/wild.html does not hold the size of the new match"
expect "run after they are made" "outdir $every_run"
grep -q real out/dotdot.html || fail "out/dotdot.html does not hold link_target/part.txt"
touch_now part.txt
expect "the text's own \"..\" file touched" "outdir $every_run"
touch_now link_target/part.txt
expect "the file \"link/..\" reaches touched" "dotdot outdir $every_run"
touch_now '~x.txt'
expect "a part whose name starts with \"~\" touched" "special outdir $every_run"
touch_now .IGNORE
expect "a part named like a special target touched" "special outdir $every_run"

# A part past a missing folder's "..": the part exists, but cannot be read until the folder
# does, so the folder is named, not the part the text would give.
printf 'up\r\n' > up.txt
printf '%%insert_file%% nodir/../up.txt\r\n' > updir.tq
write_build_files
expect "a part past a missing folder's \"..\"" "updir outdir $every_run"
expect "run after it" "updir outdir $every_run"
mkdir nodir
expect "the folder made" "updir outdir $every_run"
grep -q '^up' out/updir.html || fail "out/updir.html does not hold up.txt"
expect "run after it" "outdir $every_run"
[ "$failures" -eq 0 ]
