#!/usr/bin/env bash
# The desktop files as the desktop's own checkers read them:
#   check_desktop_files.sh SOURCE_DIR BUILD_METAINFO
# Exit 77 (skipped, with a message) when a checker is not installed;
# scripts/tessary.sh installs them (desktop-file-utils, appstream, libxml2-utils).
set -euo pipefail
src=$1
metainfo=$2
missing=()
for tool in desktop-file-validate appstreamcli xmllint; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: not installed: ${missing[*]} (bash scripts/tessary.sh test installs them)"
  exit 77
fi
desktop="$src/data/desktop"
status=0
desktop-file-validate "$desktop/org.tessary.Tessary.desktop" "$desktop/org.tessary.Formwright.desktop" || status=1
appstreamcli validate --no-net --pedantic "$metainfo" || status=1
xmllint --noout "$desktop/org.tessary.Tessary.mime.xml" "$desktop"/icons/*.svg || status=1
# The menu entries speak every language of the program.
for lang in el fr pt; do
  for file in "$desktop"/*.desktop; do
    for key in Name GenericName Comment; do
      grep -q "^$key\[$lang\]=" "$file" || { echo "$file: no $key[$lang]"; status=1; }
    done
  done
done
exit $status
