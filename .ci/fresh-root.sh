#!/usr/bin/env bash
# Runs the README's commands as a new user meets them: on a minimal Debian 12 with nothing but the base system,
# git and CA certificates. Usage: .ci/fresh-root.sh CHECKOUT
#   - bootstraps the root with debootstrap (minbase), cached as a tarball between runs on this machine;
#   - gives it this machine's locally trusted CA certificates and apt sources, nothing else of the host;
#   - clones CHECKOUT into it and runs `bash scripts/test.sh`, then `bash scripts/run.sh --no-io` for a few
#     seconds, ended with SIGTERM, which must exit 0;
#   - always unmounts what it mounted and removes the root, also when a step fails.
set -euo pipefail
checkout="$(cd "${1:?usage: fresh-root.sh CHECKOUT}" && pwd)"
suite=bookworm
cache="${TUBRIX_CI_CACHE:-/var/cache/tubrix-ci}"
tarball="$cache/debian12-minbase-$(dpkg --print-architecture).tar"

stamp() { printf '[fresh-root %s] %s\n' "$(date -u +%H:%M:%S)" "$*"; }

# The mirror this machine's apt uses, so that the root fetches from where the host is allowed to.
mirror="$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null \
  | grep -v security | head -n 1 || true)"
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
  mirror="$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' \
    /etc/apt/sources.list)"
fi
mirror="${mirror:-http://deb.debian.org/debian}"

if [ ! -s "$tarball" ]; then
  stamp "bootstrapping $suite (minbase) from $mirror"
  mkdir -p "$cache"
  staging="$(mktemp -d /var/tmp/tubrix-bootstrap.XXXXXX)"
  trap 'rm -rf "$staging"' EXIT
  debootstrap --variant=minbase --include=git,ca-certificates "$suite" "$staging/root" "$mirror" >"$staging/log" 2>&1 \
    || { tail -n 30 "$staging/log" >&2; echo "fresh-root: debootstrap failed (log above)" >&2; exit 1; }
  tar -C "$staging/root" -cf "$tarball.tmp" .
  mv "$tarball.tmp" "$tarball"
  rm -rf "$staging"
  trap - EXIT
fi

root="$(mktemp -d /var/tmp/tubrix-fresh-root.XXXXXX)"
mounted=()
cleanup() {
  local status=$?
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[$i]}" 2>/dev/null || true
  done
  # Never delete through a mount that is still there: that would reach into the host's /dev or /proc.
  if findmnt -rn -o TARGET | grep -q "^$root"; then
    echo "fresh-root: $root still has mounts; left in place" >&2
  else
    rm -rf "$root"
  fi
  exit "$status"
}
trap cleanup EXIT INT TERM

stamp "unpacking $tarball"
tar -C "$root" -xf "$tarball"

# What a new user's machine shares with this one: the locally trusted CAs, the apt sources, name resolution.
if [ -d /usr/local/share/ca-certificates ]; then
  cp -a /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
cp -a /etc/apt/sources.list.d/. "$root/etc/apt/sources.list.d/" 2>/dev/null || true
[ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/sources.list"
for keyring in $(sed -n 's/^Signed-By:[[:space:]]*\(\/[^[:space:]]*\).*/\1/p' "$root"/etc/apt/sources.list.d/*.sources 2>/dev/null); do
  [ -e "$root$keyring" ] || { mkdir -p "$(dirname "$root$keyring")"; cp "$keyring" "$root$keyring"; }
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

mount_into() { # mount_into TARGET mount-args...
  local target="$root$1"; shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}
mount_into /proc -t proc proc
mount_into /sys -t sysfs sysfs
mount_into /dev --bind /dev
mount_into /dev/pts -t devpts -o newinstance,ptmxmode=0666 devpts
mount_into /dev/shm -t tmpfs -o mode=1777 shm

stamp "cloning the checkout"
git clone -q --no-hardlinks "$checkout" "$root/work/tubrix"

# Nothing of the host's environment goes in: the user starts from a login shell's defaults.
in_root() {
  env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    chroot "$root" /bin/bash -c "$1"
}

in_root 'update-ca-certificates >/dev/null'

stamp "bash scripts/test.sh"
start=$SECONDS
in_root 'cd /work/tubrix && bash scripts/test.sh'
stamp "scripts/test.sh took $((SECONDS - start)) s"

stamp "bash scripts/run.sh --no-io"
start=$SECONDS
in_root 'cd /work/tubrix
  bash scripts/run.sh --no-io >/tmp/run.log 2>&1 &
  runner=$!
  # run.sh ends in exec, so the runner becomes the program once install and build have found nothing to do.
  for _ in $(seq 1 600); do
    [ "$(cat /proc/$runner/comm 2>/dev/null)" = Tubrix-app ] && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
  done
  sleep 3
  if ! kill -0 "$runner" 2>/dev/null; then cat /tmp/run.log; echo "run.sh ended by itself" >&2; exit 1; fi
  kill -TERM "$runner"
  status=0; wait "$runner" || status=$?
  cat /tmp/run.log
  if [ "$status" -ne 0 ]; then echo "Tubrix-app ended with status $status after SIGTERM" >&2; exit 1; fi
  if ! grep -q "ninja: no work to do" /tmp/run.log; then
    echo "run.sh rebuilt an unchanged tree" >&2; exit 1
  fi
  echo "Tubrix-app started and ended cleanly on SIGTERM"'
stamp "run.sh check took $((SECONDS - start)) s"
