#!/usr/bin/env bash
# A build with tq settles and never loses a source: a part found through -I leaves a build
# that does nothing on its second run, while a file made in a folder looked at first rebuilds
# the page; an output that names a file the run reads (by any spelling), both outputs naming
# one file, a page that cannot take its place and a closed standard input fail the run with
# nothing written, the old depfile kept. make and ninja run each rule as a build would.
# Usage: build_inputs_test.sh TQ_BINARY TOOL (ninja or make)
set -euo pipefail
tq=$(realpath "$1")
tool=$2
command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
mark=0
passed() {
  [ "$failures" -gt "$mark" ] || echo "ok: $1"
  mark=$failures
}

# rules PAGE DEPFILE ARGS: the build files of one page built from p.tq in the current folder;
# IN and OUT in ARGS stand for the tool's names of the source and the page. ninja keeps its
# own files in a folder of their own, since a folder looked in changes when they are made.
rules() {
  local page=$1 depfile=$2 args=$3
  if [ "$tool" = ninja ]; then
    {
      printf 'builddir = .ninja\nrule tq\n  command = %s %s > /dev/null\n' "$tq" \
        "$(sed 's/IN/$in/g; s/OUT/$out/g' <<< "$args")"
      printf '  depfile = %s\n  deps = gcc\nbuild %s: tq p.tq\n' "$depfile" "$page"
    } > build.ninja
  else
    {
      printf 'all: %s\n%s: p.tq\n\t@mkdir -p $(@D)\n\t%s %s > /dev/null\n' "$page" "$page" \
        "$tq" "$(sed 's/IN/$</g; s/OUT/$@/g' <<< "$args")"
      printf -- '-include %s\n' "$depfile"
    } > Makefile
  fi
}
# Runs the build: true when it passed and ran tq, false when it passed with nothing to do;
# exit 2 when it failed.
build() {
  local log
  log=$("$tool" 2>&1) || return 2
  ! grep -q -e 'Nothing to be done' -e 'no work to do' <<< "$log"
}
# True when the tool finds nothing to do, asked without building.
up_to_date() {
  if [ "$tool" = ninja ]; then
    ninja -n 2>&1 | grep -q 'no work to do'
  else
    make -q > /dev/null 2>&1
  fi
}
touch_now() {
  sleep 0.05  # a clock step between the page written and the touch
  touch -- "$@"
}
# settles WHAT: a build runs, the next one has nothing to do, a touch of the source rebuilds.
settles() {
  build || fail "$1: the build did nothing or failed"
  up_to_date || fail "$1: the second run has work to do"
  touch_now p.tq
  build || fail "$1: touching the source did not rebuild"
  up_to_date || fail "$1: the run after the touch has work to do"
}
# All files below the current folder with their contents, for "nothing changed".
snapshot() { find . -path ./.ninja -prune -o -type f -print0 | sort -z | xargs -0 sha1sum; }

# 1. A part found in the second -I folder. Each row: the page, the depfile, the part's name;
# a file made beside the page rebuilds it only where no output is written into its folder.
rows=(
  "out/p.html|out/p.d|hdr.txt|rebuilds"
  "out/p.html|out/p.d|sub/hdr.txt|rebuilds"
  "p.html|p.d|hdr.txt|given up"
  "out/p.html|p.d|sub/hdr.txt|given up"
  "p.html|deps/p.d|hdr.txt|given up"
)
for row in "${rows[@]}"; do
  IFS='|' read -r page depfile part beside <<< "$row"
  what="-I: page $page, depfile $depfile, part $part"
  rm -rf one && mkdir -p one/lib1 one/lib2 && cd one
  mkdir -p "lib2/$(dirname "$part")" "$(dirname "$depfile")"
  printf 'two\r\n' > "lib2/$part"
  printf '%%insert_file%% %s\r\n' "$part" > p.tq
  rules "$page" "$depfile" "-I lib1 -I lib2 --quiet -o OUT --depfile $depfile IN"
  find . -exec touch -d '2020-01-01 00:00:00' {} +
  settles "$what"
  sleep 0.05
  mkdir -p "lib1/$(dirname "$part")"
  printf 'one\r\n' > "lib1/$part"
  build || fail "$what: a file made in the first folder did not rebuild"
  grep -q one "$page" || fail "$what: the page does not hold the first folder's file"
  up_to_date || fail "$what: the run after it has work to do"
  touch_now "lib1/$part"
  build || fail "$what: touching the part found did not rebuild"
  sleep 0.05
  mkdir -p "$(dirname "$part")"
  printf 'beside\r\n' > "$part"
  if [ "$beside" = rebuilds ]; then
    build || fail "$what: a file made beside the page did not rebuild"
    grep -q beside "$page" || fail "$what: the page does not hold the file beside it"
  elif build; then
    fail "$what: the folder written into is named, rebuilt"
  fi
  up_to_date || fail "$what: the last run has work to do"
  cd ..
done
passed "-I: the second run does nothing, a file made in an earlier folder rebuilds"

# 2, 3. An output naming a file the run reads, by any spelling: exit 1, the report, nothing
# written or left. Each row: how the files are made (beside the page p.tq, its part
# part.txt, the definition file defs.txt, the program v.exe whose version block is read), the
# options.
printf '%%include_usr%% defs.txt\r\n%%insert_file%% part.txt\r\n' > p.tq
printf '%%get_file_version(v.exe)%%\r\n' >> p.tq
mkdir spell && cd spell
rows=(
  ":|-o p.tq p"
  ":|-o ./p.tq p"
  "mkdir sub|-o sub/../p.tq p"
  "ln p.tq hard|-o hard p"
  "ln -s p.tq soft|-o soft p"
  "ln -s p.tq soft.tq|-o p.tq soft"
  ":|-o part.txt p"
  ":|-o defs.txt p"
  ":|-o v.exe p"
  "mkdir lib && mv part.txt lib|-I lib -o lib/part.txt p"
  ":|-o - p 1<> part.txt"
  ":|-o p.tq - < p.tq"
  ":|-o p.html --depfile p.tq p"
  "ln part.txt hard|-o p.html --depfile hard p"
  "ln -s defs.txt soft|-o p.html --depfile ./soft p"
  ":|-o p.html --depfile v.exe p"
  ":|-o - --target p.html --depfile p.tq p"
)
for row in "${rows[@]}"; do
  IFS='|' read -r make options <<< "$row"
  rm -rf ./*
  cp ../p.tq .
  printf 'part\r\n' > part.txt
  printf '$a$=1\r\n' > defs.txt
  printf 'MZ' > v.exe
  eval "$make"
  before=$(snapshot)
  status=0
  # With --output the report goes to standard error: standard output is the row's own.
  eval "\"$tq\" $options" 2> ../err || status=$?
  [ "$status" -eq 1 ] || fail "$options: exit $status"
  grep -q '^Failure: file write error in Write_\(Page\|Depfile\)' ../err &&
    grep -q 'The run reads it' ../err || fail "$options: $(cat ../err)"
  [ "$(snapshot)" = "$before" ] || fail "$options: the files changed"
done
passed "an output naming a file the run reads"
cd ..

# The same slip in a build rule ("--depfile" given the source): the build fails and the
# source stays; the rule put right, the build settles.
mkdir slip && cd slip
printf 'page\r\n' > p.tq
rules out/p.html out/p.d "--quiet -o OUT --depfile IN IN"
build && fail "--depfile naming the source in a rule: the build passed"
[ "$(cat p.tq)" = $'page\r' ] || fail "--depfile naming the source in a rule: p.tq is $(cat p.tq)"
rules out/p.html out/p.d "--quiet -o OUT --depfile out/p.d IN"
settles "the rule put right"
cd ..
passed "a build rule naming the source as depfile"

# 4. A page that cannot take its place: known before the passes (a folder, a name longer than
# the system takes) or met at the rename (a folder made meanwhile). Exit 1, the old depfile
# kept (or none where there was none), no temporary file left.
mkdir four && cd four
printf 'page\r\n' > p.tq
long=$(printf 'n%.0s' $(seq 0 "$(getconf NAME_MAX .)"))
for old in yes no; do
  for target in folder "$long" made; do
    rm -rf ./d.d folder made
    mkdir folder
    [ "$old" = yes ] && printf 'old\r\n' > d.d
    before=$(snapshot)
    status=0
    if [ "$target" = made ]; then
      # The source comes on standard input once both temporary files exist; the page's
      # place is then taken by a folder.
      mkfifo in
      "$tq" -o made --depfile d.d - < in > /dev/null 2> ../err &
      exec 3> in
      until [ "$(find . -name '.*.tq-*' | wc -l)" -eq 2 ] || ! kill -0 $! 2> /dev/null; do
        sleep 0.01
      done
      mkdir made
      printf 'page\r\n' >&3
      exec 3>&-
      wait $! || status=$?
      rm in
      rmdir made
    else
      "$tq" -o "$target" --depfile d.d p > /dev/null 2> ../err || status=$?
    fi
    what="-o ${target:0:20}, an old depfile: $old"
    [ "$status" -eq 1 ] || fail "$what: exit $status"
    grep -q '^Failure: file \(create\|write\) error' ../err || fail "$what: $(cat ../err)"
    [ "$(snapshot)" = "$before" ] || fail "$what: $(ls -A)"
    [ -z "$(find . -name '.*.tq-*')" ] || fail "$what: left $(find . -name '.*.tq-*')"
  done
done
rm -rf folder d.d
rules folder p.d "--quiet -o OUT --depfile p.d IN"
mkdir folder
touch_now p.tq
[ "$(build; echo $?)" = 2 ] || fail "-o a folder in a rule: the build passed"
[ ! -e p.d ] || fail "-o a folder in a rule: the depfile was written"
cd ..
passed "a page that cannot take its place"

# 5. Both outputs naming one file: a usage error, nothing written; a device takes both.
mkdir five && cd five
printf 'page\r\n' > p.tq
rows=(
  ":|-o x --depfile x"
  ":|-o x --depfile ./x"
  "mkdir sub|-o sub/../x --depfile x"
  "ln -s . here|-o here/x --depfile x"
  "printf old > x|-o x --depfile ./x"
  "printf old > x; ln x hard|-o x --depfile hard"
)
for row in "${rows[@]}"; do
  IFS='|' read -r make options <<< "$row"
  rm -rf ./x ./sub ./here ./hard
  eval "$make"
  before=$(snapshot)
  status=0
  eval "\"$tq\" $options p" > /dev/null 2> ../err || status=$?
  [ "$status" -eq 2 ] && grep -q 'name the same file' ../err ||
    fail "$options: exit $status $(cat ../err)"
  [ "$(snapshot)" = "$before" ] && [ -z "$(find . -name '.*.tq-*')" ] ||
    fail "$options: the files changed"
done
"$tq" -o /dev/null --depfile /dev/null p > /dev/null 2>&1 || fail "/dev/null as both: exit $?"
rules out/p.html out/p.html "--quiet -o OUT --depfile OUT IN"
[ "$(build; echo $?)" = 2 ] || fail "one file for both in a rule: the build passed"
[ ! -e out/p.html ] || fail "one file for both in a rule: a file was written"
cd ..
passed "both outputs naming one file"

# 7. Standard input closed: exit 1 and the report, as any program that reads it; no page.
mkdir seven && cd seven
status=0
"$tq" -o o.html - <&- 2> err || status=$?
[ "$status" -eq 1 ] && grep -q 'Cannot read standard input. Bad file descriptor' err ||
  fail "standard input closed: exit $status $(cat err)"
[ -z "$(ls -A | grep -v -x err)" ] || fail "standard input closed: left $(ls -A)"
status=0
"$tq" - <&- > out || status=$?
[ "$status" -eq 1 ] && grep -q '^Failure: file open error' out ||
  fail "standard input closed, the page on standard output: exit $status $(cat out)"
cd ..
passed "standard input closed"
[ "$failures" -eq 0 ]
