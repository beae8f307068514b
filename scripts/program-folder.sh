#!/usr/bin/env bash
# Prints the program folder that scripts/run.sh brings up to date and starts
# the program from, as an absolute path:
#
#   VARDELIO_PROGRAM_FOLDER  the program folder; by default
#                            ${XDG_DATA_HOME:-~/.local/share}/vardelio
#
# A relative name is taken from the folder this is run in, where the user
# typed it.
set -euo pipefail
folder=${VARDELIO_PROGRAM_FOLDER:-}
if [ -z "$folder" ]; then
  data_home=${XDG_DATA_HOME:-}
  # A relative XDG_DATA_HOME is no setting at all (XDG Base Directory).
  case "$data_home" in
    /*) ;;
    *) data_home=$HOME/.local/share ;;
  esac
  folder=$data_home/vardelio
fi
case "$folder" in
  /*) ;;
  *) folder=$PWD/$folder ;;
esac
printf '%s\n' "$folder"
