#!/usr/bin/env bash
# Boots Debian's own kernel under QEMU (software emulation, no KVM needed) with this machine's root folder shared
# read-only, runs one script inside it as root and ends with that script's exit status. The kernel package is
# fetched once with apt-get download and unpacked into a cache, never installed.
#   tests/usb/vm.sh SCRIPT [WORD...]     the words reach the script as its arguments (no blanks inside a word)
# Inside, /run and /tmp are empty tmpfs folders and TAVRIN_KERNEL names the unpacked kernel (modprobe -d). With
# TAVRIN_VM_OUT set to a folder here, the script finds it writable as TAVRIN_OUT (/run/out) for what it keeps.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: tests/usb/vm.sh SCRIPT [WORD...]" >&2; exit 2; }
script=$(realpath "$1")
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
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=262144 hostroot /mnt
for d in proc sys dev; do mount --bind "/$d" "/mnt/$d"; done
mount -t tmpfs tmpfs /mnt/run
mount -t tmpfs tmpfs /mnt/tmp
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
share_out=()
if [ -n "${TAVRIN_VM_OUT:-}" ]; then
  mkdir -p "$TAVRIN_VM_OUT"
  share_out=(-virtfs "local,path=$(realpath "$TAVRIN_VM_OUT"),mount_tag=out,security_model=none")
fi
console=$(mktemp)
trap 'rm -f "$console"' EXIT
timeout "${TAVRIN_VM_TIMEOUT:-900}" qemu-system-x86_64 -accel tcg -m 1536 -smp 2 -nographic -no-reboot -nic none \
  -kernel "$kernel/root/boot/vmlinuz-$version" -initrd "$initramfs" \
  -append "console=ttyS0 loglevel=4 panic=-1 tavrin.kernel=$kernel/root tavrin.run=$run" \
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap "${share_out[@]}" </dev/null \
  | tee "$console" | grep --line-buffered -v -e '^\s*$' -e 'tavrin-vm-exit=' || true
status=$(sed -n 's/.*tavrin-vm-exit=\([0-9]*\).*/\1/p' "$console" | tr -d '\r' | tail -1)
[ -n "$status" ] || { echo "vm.sh: the virtual machine ended without the script's status" >&2; exit 1; }
exit "$status"
