#!/usr/bin/env bash
# Builds <builddir>/data/bibles.sqlite from the bundled default texts: Debian's
# SWORD modules engKJV2006eb (en_kjv) and engWEB2015eb (en_web). ./run calls it
# when the database is missing; the importer writes the file only once it is
# complete, so an interrupted run simply runs again next time.
set -euo pipefail
BUILD=${1:?usage: scripts/import_defaults.sh <builddir>}
echo "Importing the default Bible texts into $BUILD/data/bibles.sqlite ..."
"$BUILD/tools/import_bibles" --defaults --db "$BUILD/data/bibles.sqlite"
