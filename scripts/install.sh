#!/usr/bin/env bash
# Installs every system package the build and the tests need. Safe to run again.
# Package names live in scripts/packages/*.txt, one a line ('#' starts a comment).
#   scripts/install.sh                  every list
#   scripts/install.sh windows.txt ...  only the lists named (a name in scripts/packages/, or a path)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

lists=()
for list in "$@"; do
  case "$list" in
    */*) lists+=("$list") ;;
    *) lists+=("$here/packages/$list") ;;
  esac
done
if [ "${#lists[@]}" -eq 0 ]; then lists=("$here"/packages/*.txt); fi

mapfile -t packages < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -y
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Node.js and npm come with the machine; install Debian's only when absent.
if ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get install -y --no-install-recommends nodejs npm
fi

# Further steps (fonts from npm and the like) live in scripts/install.d/*.sh.
if [ -d "$here/install.d" ]; then
  for step in "$here"/install.d/*.sh; do
    [ -e "$step" ] || continue
    bash "$step"
  done
fi
