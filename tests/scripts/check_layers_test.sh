#!/usr/bin/env bash
# Tests scripts/check-layers on the small tree in layers_fixture/: the tree
# as it is passes; each include planted into a copy of it fails with the
# file, the line and the rule; a broken layer table is refused.
#   bash tests/scripts/check_layers_test.sh path/to/scripts/check-layers
set -euo pipefail

if [ ! -f "${1:?usage: check_layers_test.sh path/to/check-layers}" ]; then
  echo "FAIL: no script at $1"
  exit 1
fi
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
fixture=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/layers_fixture
tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT
tree=$tmp/tree

failures=0
fail() {
  echo "FAIL: $1"
  printf '%s\n' "${out:-}" | sed 's/^/    | /'
  failures=$((failures + 1))
}

fresh_tree() {
  rm -rf -- "$tree"
  cp -R "$fixture" "$tree"
}

# run COMMAND...: sets status and out (stdout and stderr).
run() {
  if out=$("$@" 2>&1); then status=0; else status=$?; fi
}

# has_line PREFIX TEXT: some output line starts with PREFIX and contains TEXT.
has_line() {
  local line
  while IFS= read -r line; do
    if [[ $line == "$1"* && $line == *"$2"* ]]; then return 0; fi
  done <<<"$out"
  return 1
}

# trim TEXT: TEXT without leading and trailing blanks.
trim() {
  local s=$1
  s=${s#"${s%%[![:space:]]*}"}
  printf '%s' "${s%"${s##*[![:space:]]}"}"
}

# plant FILE LINE: appends LINE to FILE in the tree (creating it); sets
# planted_at to its line number.
plant() {
  mkdir -p -- "$(dirname "$tree/$1")"
  printf '%s\n' "$2" >>"$tree/$1"
  planted_at=$(wc -l <"$tree/$1")
}

# --- the fixture as it is passes; its tests/ folder, which breaks every
# rule, is not read.
fresh_tree
run bash "$script" "$tree"
if [ "$status" -ne 0 ] || ! has_line "check-layers: OK" ""; then
  fail "the fixture tree should pass (status $status)"
fi

# --- forbidden includes: file | planted line | what the message must say
cases='
main/formula/parser.cpp      | #include "model/model.h"          | main/formula may not include model/ (main/model)
main/model/sub/deeper/deep.h | #include "library/library.h"      | main/model may not include library/ (main/library)
main/model/model.h           | 	#include	"app/app.h"             | main/model may not include app/ (main/app)
main/model/model.h           | #include "../app/app.h"           | main/model may not include ../ (unknown folder)
main/library/library.cpp     | #include "run/run.h"              | main/library may not include run/ (main/run)
main/cli/cli.cc              | #include "app/app.h"              | main/cli may not include app/ (main/app)
main/app/main.cpp            | #include "engine/sheet.h"         | main/app may not include engine/ (unknown folder)
main/formula/lexer.hpp       | #include "platform/log.h"         | main/formula may not include platform/ (shared/platform)
main/formula/odd name.cpp    | #  include "model/model.h"        | main/formula may not include model/ (main/model)
shared/platform/log.cpp      | #include "wire/wire.h"            | shared/platform may not include wire/ (shared/wire)
plugin/plugin.cpp            | #include "model/model.h"          | plugin may not include model/ (main/model)
editor/app/window.cpp        | #include "model/model.h"          | editor may not include model/ (main/model)
editor/core/entity.cpp       | #include "editor/app/window.h"    | editor/core may not include editor/app/
grapher/core/doc.cpp         | #include "grapher/app/win.h"      | grapher/core may not include grapher/app/
grapher/app/win.cpp          | #include "editor/core/entity.h"   | grapher may not include editor/ (editor)
main/library/library.cpp     | #include "platform/notifier.h"    | main/library may not include the notifier
shared/platform/log.cpp      | #include <QMessageBox>            | shared may not include a widget header
main/library/library.cpp     | #  include <QtWidgets/QLabel>     | main/library may not include a widget header
main/library/library.cpp     | #include <QtWidgets>              | main/library may not include a widget header
'
while IFS='|' read -r file line expected; do
  file=$(trim "$file")
  [ -n "$file" ] || continue
  line=${line# }
  line=${line%"${line##*[![:space:]]}"}
  expected=$(trim "$expected")
  fresh_tree
  plant "$file" "$line"
  run bash "$script" "$tree"
  if [ "$status" -ne 1 ] || ! has_line "$file:$planted_at: " "$expected"; then
    fail "$file:$planted_at: '$line' should fail with '$expected' (status $status)"
  fi
done <<<"$cases"

# --- the windows may ask and use widgets; a lower layer may use Qt Core.
fresh_tree
plant main/app/main.cpp '#include "platform/notifier.h"'
plant main/app/main.cpp '#include <QMessageBox>'
plant main/library/library.cpp '#include <QString>'
run bash "$script" "$tree"
if [ "$status" -ne 0 ]; then
  fail "the notifier and widgets in main/app, Qt Core below it should pass (status $status)"
fi

# --- every forbidden include is reported, not only the first one.
fresh_tree
plant main/formula/parser.cpp '#include "model/model.h"'
first=$planted_at
plant grapher/core/doc.cpp '#include "grapher/app/win.h"'
run bash "$script" "$tree"
if [ "$status" -ne 1 ] || ! has_line "main/formula/parser.cpp:$first: " "model/" \
  || ! has_line "grapher/core/doc.cpp:$planted_at: " "grapher/app/" \
  || ! has_line "check-layers: 2 " ""; then
  fail "both planted includes should be reported (status $status)"
fi

# --- a folder with a layer line inside another one's is governed by its own
# line, and its files are read once.
fresh_tree
edited=$tmp/check-layers-nested
sed -E 's|^main/model([[:space:]].*)?$|&\nmain/model/sub model|' "$script" >"$edited"
plant main/model/sub/deeper/deep.h '#include "formula/parser.h"'
run bash "$edited" "$tree"
if cmp -s "$script" "$edited"; then
  fail "no layer line for main/model to edit in the script"
elif [ "$status" -ne 1 ] \
  || ! has_line "main/model/sub/deeper/deep.h:$planted_at: " "main/model/sub may not include formula/ (main/formula)" \
  || ! has_line "check-layers: 1 " ""; then
  fail "main/model/sub should be governed by its own line, once (status $status)"
fi

# --- without ROOT the script checks the tree it sits in.
fresh_tree
mkdir -p "$tree/scripts"
cp "$script" "$tree/scripts/check-layers"
plant main/formula/parser.cpp '#include "model/model.h"'
run bash -c 'cd / && bash "$1"' _ "$tree/scripts/check-layers"
if [ "$status" -ne 1 ] || ! has_line "main/formula/parser.cpp:$planted_at: " "model/"; then
  fail "without ROOT the script should check its own tree (status $status)"
fi

# --- a broken layer table is refused: layer line | prefix added | message
tables='
main/formula    | model   | cycle: main/formula -> main/model -> main/formula
shared/platform | cli     | cycle: shared/platform -> main/cli -> shared/platform
main/model      | library | cycle: main/model -> main/library -> main/model
main/run        | logic   | cycle: main/run -> main/logic -> main/run
shared/entities | logic   | cycle: shared/entities -> main/logic -> main/library -> shared/entities
main/app        | engine  | main/app may include engine/, which is not a known prefix
'
while IFS='|' read -r folder add expected; do
  folder=$(trim "$folder")
  [ -n "$folder" ] || continue
  add=$(trim "$add")
  expected=$(trim "$expected")
  fresh_tree
  edited=$tmp/check-layers-edited
  sed -E "s|^$folder([[:space:]].*)?\$|& $add|" "$script" >"$edited"
  if cmp -s "$script" "$edited"; then
    out=""
    fail "no layer line for $folder to edit in the script"
    continue
  fi
  run bash "$edited" "$tree"
  if [ "$status" -ne 2 ] || ! has_line "check-layers: layer table: " "$expected"; then
    fail "letting $folder include $add/ should fail with '$expected' (status $status)"
  fi
done <<<"$tables"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "check-layers tests passed"
