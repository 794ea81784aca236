#!/usr/bin/env bash
# Boots Debian's own kernel under QEMU (software emulation, no KVM needed) with this machine's root folder shared
# read-only, runs one script inside it as root and ends with that script's exit status. The kernel package is
# fetched once with apt-get download and unpacked into a cache, never installed.
#   tests/usb/vm.sh [--share NAME=FOLDER ...] SCRIPT [WORD...]
# Inside, /run and /tmp are empty tmpfs folders, so what lives beneath them here is not seen through the shared
# root: each FOLDER is shared read-only of its own and found inside as /run/tavrin/NAME, wherever it lives here
# (under /tmp or /run, in a path with blanks, on another mount). SCRIPT and the words are as the script sees them
# inside (no blanks inside a word). TAVRIN_KERNEL names the unpacked kernel (modprobe -d). With TAVRIN_VM_OUT set
# to a folder here, the script finds it writable as TAVRIN_OUT (/run/out) for what it keeps.
set -euo pipefail
usage="usage: tests/usb/vm.sh [--share NAME=FOLDER ...] SCRIPT [WORD...]"
shares=()
while [ "${1:-}" = --share ]; do
  [[ "${2:-}" =~ ^[a-z][a-z0-9-]*=. ]] || { echo "$usage" >&2; exit 2; }
  [ -d "${2#*=}" ] || { echo "vm.sh: ${2#*=} (to share as ${2%%=*}) is not a folder" >&2; exit 2; }
  shares+=("$2")
  shift 2
done
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
script=$1
shift
cache="${TAVRIN_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrin-vm}"
mkdir -p "$cache"

package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
if [ -z "$package" ]; then
  apt-get update >/dev/null
  package=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
fi
version=${package#linux-image-}
kernel="$cache/$version"
if [ ! -e "$kernel/unpacked" ]; then
  rm -rf "$kernel" && mkdir -p "$kernel"
  (cd "$kernel" && apt-get download "$package" >/dev/null 2>&1)
  dpkg-deb -x "$kernel"/"$package"_*.deb "$kernel/root"
  rm -f "$kernel"/"$package"_*.deb
  depmod -b "$kernel/root" "$version"
  touch "$kernel/unpacked"
fi
modules="$kernel/root/lib/modules/$version"

# The initramfs: busybox, the modules that mount the shared root, and an init that runs the script in it.
initramfs="$kernel/initramfs-$(sha1sum "$0" | cut -c1-12).cpio.gz"
if [ ! -e "$initramfs" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work"/{bin,dev,proc,sys,mnt,modules}
  cp /bin/busybox "$work/bin/busybox"
  order=()
  add_module() {  # the module after the modules it depends on, each once
    local name=$1 dep
    for dep in $(modinfo -b "$kernel/root" -k "$version" -F depends "$name" | tr ',' ' '); do add_module "$dep"; done
    local file
    file=$(modinfo -b "$kernel/root" -k "$version" -n "$name")
    case " ${order[*]-} " in *" $(basename "$file") "*) return ;; esac
    case "$file" in
      *.xz) xz -dc "$file" > "$work/modules/$(basename "$file" .xz)"; file=${file%.xz} ;;
      *) cp "$file" "$work/modules/" ;;
    esac
    order+=("$(basename "$file")")
  }
  for m in virtio_pci 9pnet_virtio 9p; do add_module "$m"; done
  printf '%s\n' "${order[@]}" > "$work/modules/order"
  cat > "$work/init" <<'INIT'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /modules/order); do insmod "/modules/$m"; done
share_options=trans=virtio,version=9p2000.L,ro,cache=loose,msize=262144
mount -t 9p -o "$share_options" hostroot /mnt
for d in proc sys dev; do mount --bind "/$d" "/mnt/$d"; done
mount -t tmpfs tmpfs /mnt/run
mount -t tmpfs tmpfs /mnt/tmp
for tag_file in /sys/bus/virtio/devices/*/mount_tag; do
  tag=$(tr -d '\000' <"$tag_file")
  case $tag in hostroot|out|'') continue ;; esac
  mkdir -p "/mnt/run/tavrin/$tag"
  mount -t 9p -o "$share_options" "$tag" "/mnt/run/tavrin/$tag" || echo "tavrin-vm: the share $tag did not mount"
done
mkdir -p /mnt/dev/shm /mnt/dev/pts
mount -t tmpfs tmpfs /mnt/dev/shm
mount -t devpts devpts /mnt/dev/pts
out=
mkdir -p /mnt/run/out
if grep -qx out /sys/bus/virtio/devices/*/mount_tag 2>/dev/null; then
  mount -t 9p -o trans=virtio,version=9p2000.L out /mnt/run/out && out=/run/out
fi
words=$(sed -n 's/.*tavrin\.run=\([^ ]*\).*/\1/p' /proc/cmdline | tr ',' ' ')
kernel=$(sed -n 's/.*tavrin\.kernel=\([^ ]*\).*/\1/p' /proc/cmdline)
script=${words%% *}
if [ ! -f "/mnt$script" ] || [ ! -d "/mnt$kernel" ]; then
  [ -f "/mnt$script" ] || echo "tavrin-vm: the script $script is not there inside the virtual machine"
  [ -d "/mnt$kernel" ] || echo "tavrin-vm: the kernel's modules $kernel are not there inside the virtual machine"
  echo "tavrin-vm-exit=1"
  poweroff -f
fi
chroot /mnt /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp TAVRIN_KERNEL="$kernel" TAVRIN_OUT="$out" $words
echo "tavrin-vm-exit=$?"
poweroff -f
INIT
  chmod +x "$work/init"
  (cd "$work" && find . | cpio -o -H newc --quiet | gzip -1) > "$initramfs.part"
  mv "$initramfs.part" "$initramfs"
  rm -rf "$work"
  trap - EXIT
fi

run=$(IFS=,; echo "$script${*:+,$*}")
# QEMU reads its options up to each comma: a comma in a folder's name is written twice.
virtfs() {  # virtfs TAG FOLDER [OPTION...]
  local folder
  folder=$(realpath "$2")
  echo "local,path=${folder//,/,,},mount_tag=$1,security_model=none${3:+,$3}"
}
share_options=(-virtfs "$(virtfs kernel "$kernel/root" readonly=on)")
for share in "${shares[@]}"; do share_options+=(-virtfs "$(virtfs "${share%%=*}" "${share#*=}" readonly=on)"); done
if [ -n "${TAVRIN_VM_OUT:-}" ]; then
  mkdir -p "$TAVRIN_VM_OUT"
  share_options+=(-virtfs "$(virtfs out "$TAVRIN_VM_OUT")")
fi
console=$(mktemp)
trap 'rm -f "$console"' EXIT
# Beside a busy machine the emulated one runs a few times slower: the limit leaves room for that.
timeout "${TAVRIN_VM_TIMEOUT:-1500}" qemu-system-x86_64 -accel tcg -m 1536 -smp 2 -nographic -no-reboot -nic none \
  -kernel "$kernel/root/boot/vmlinuz-$version" -initrd "$initramfs" \
  -append "console=ttyS0 loglevel=4 panic=-1 tavrin.kernel=/run/tavrin/kernel tavrin.run=$run" \
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap "${share_options[@]}" \
  </dev/null \
  | tee "$console" | grep --line-buffered -v -e '^\s*$' -e 'tavrin-vm-exit=' || true
status=$(sed -n 's/.*tavrin-vm-exit=\([0-9]*\).*/\1/p' "$console" | tr -d '\r' | tail -1)
[ -n "$status" ] || { echo "vm.sh: the virtual machine ended without the script's status" >&2; exit 1; }
exit "$status"
