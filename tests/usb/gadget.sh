# Sourced by the scripts that run inside the virtual machine of tests/usb/vm.sh: their checks, and the USB HID gadget
# 04D8:EC86 on the kernel's dummy host controller that stands in for the adapter, with tavrin-gadget as its firmware.
# The sourcing script sets gadget_program (tavrin-gadget), work (a folder for what the checks keep) and shape (what
# each check line names).

failures=0
passed=0

check() {  # check WHAT COMMAND...: the command's status 0 is a pass; returns whether it passed
    local what=$1
    shift
    if "$@"; then
        echo "ok    $shape: $what"
        passed=$((passed + 1))
    else
        echo "FAIL  $shape: $what"
        failures=$((failures + 1))
        return 1
    fi
}

load_modules() {  # load_modules [MODULE...]: the gadget's and the host side's, and these
    for m in dummy_hcd libcomposite usb_f_hid usb_f_ss_lb usbhid hid_generic "$@"; do modprobe -d "$TAVRIN_KERNEL" "$m" || return 1; done
    mount -t configfs none /sys/kernel/config
}

gadget=/sys/kernel/config/usb_gadget/mirelo
udc() { ls /sys/class/udc | head -1; }

# The adapter's report descriptor: vendor page, report ID 1, 14 bytes in, 14 bytes out.
write_descriptor() {
    printf '\x06\x00\xff\x09\x01\xa1\x01\x85\x01\x15\x00\x26\xff\x00\x75\x08\x95\x0e\x09\x01\x81\x02\x09\x02\x91\x02\xc0' >"$1"
}

# make_gadget NO_OUT_ENDPOINT [FUNCTION...]: the adapter with its functions in interface order; each is hid.NAME
# (the adapter's HID function) or another kind such as loopback.NAME. Without functions: one HID function.
make_gadget() {
    local no_out=$1
    shift
    [ $# -gt 0 ] || set -- hid.usb0
    mkdir -p "$gadget/strings/0x409" "$gadget/configs/c.1"
    echo 0x04d8 >"$gadget/idVendor"
    echo 0xec86 >"$gadget/idProduct"
    echo "Korvane" >"$gadget/strings/0x409/manufacturer"
    echo "Mirelo CAN-USB" >"$gadget/strings/0x409/product"
    echo "VM0001" >"$gadget/strings/0x409/serialnumber"
    local function f
    for function in "$@"; do
        f="$gadget/functions/$function"
        mkdir -p "$f" || return 1
        if [ "${function%%.*}" = hid ]; then
            echo 0 >"$f/protocol"
            echo 0 >"$f/subclass"
            echo 15 >"$f/report_length"
            write_descriptor "$f/report_desc"
            echo "$no_out" >"$f/no_out_endpoint"
        fi
        ln -s "$f" "$gadget/configs/c.1/"
    done
    bind
}

bind() {
    udc >"$gadget/UDC"
    for _ in $(seq 100); do
        ls /dev/hidraw* >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

unbind() { echo "" >"$gadget/UDC"; }

remove_gadget() {
    unbind 2>/dev/null
    rm -f "$gadget"/configs/c.1/*.*
    rmdir "$gadget"/configs/c.1 "$gadget"/functions/* "$gadget"/strings/0x409 "$gadget" 2>/dev/null
    for _ in $(seq 50); do ls /dev/hidraw* >/dev/null 2>&1 || return 0; sleep 0.1; done
}

gadget_pid=
start_gadget() {  # start_gadget [OPTION...]: the firmware, logging what it receives
    "$gadget_program" --received "$work/received" --bus "$work/bus" "$@" >"$work/gadget.out" 2>&1 &
    gadget_pid=$!
    sleep 0.3
}

stop_gadget() {
    kill -TERM "$gadget_pid" 2>/dev/null && wait "$gadget_pid"
}

contains() { grep -q -F -- "$2" "$1"; }

# until_true SECONDS COMMAND...: polls the command every 100 ms until it holds; false when it never did
until_true() {
    local deadline=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
lines_in() { if [ -f "$1" ]; then grep -c -- "$2" "$1"; else echo 0; fi; }
has_lines() { [ "$(lines_in "$1" "$2")" -ge "$3" ]; }

# until_settled FILE PATTERN COUNT: waits until FILE has COUNT lines that match, or until no new one came for 5 s;
# false then
until_settled() {
    local last=-1 now since
    since=$(date +%s)
    while true; do
        now=$(lines_in "$1" "$2")
        [ "$now" -ge "$3" ] && return 0
        [ "$now" != "$last" ] && { last=$now; since=$(date +%s); }
        [ $(($(date +%s) - since)) -lt 5 ] || return 1
        sleep 0.2
    done
}

# readers_open N: at least N programs have the adapter's hidraw node open
readers_open() { [ "$(find /proc/[0-9]*/fd -lname '/dev/hidraw*' 2>/dev/null | cut -d/ -f3 | sort -u | wc -l)" -ge "$1" ]; }

# start_pacer: a second reader of the adapter's node that a stream is paced by (tests/usb/pacer.py): the gadget then
# streams with --paced-by "$work/paced"
pacer_pid=
start_pacer() {
    rm -f "$work/paced"
    /usr/bin/python3 "$usb_tests/pacer.py" "$(ls /dev/hidraw* | head -1)" "$work/paced" &
    pacer_pid=$!
    until_true 30 test -e "$work/paced"
}
stop_pacer() { kill "$pacer_pid" 2>/dev/null && wait "$pacer_pid" 2>/dev/null; }

# stream_figures FILE [--sent SENT] [--id ID]: "WHOLE OUT_OF_ORDER DAMAGED SPAN LAST TIMES_OFF" of a numbered stream
# (the gadget's, or one sent to it) in a reader's lines, monitor's or candump's (tests/usb/stream.py)
usb_tests=$(dirname "$(readlink -f "$0")")
stream_figures() { /usr/bin/python3 "$usb_tests/stream.py" "$@"; }

key_file() {  # key k on usage 0x3A + k % 12, modifier 2, as the window saves them
    echo '{"name": "Tavrin key assignments", "keys": ['
    for k in $(seq 24); do
        printf '  {"key": %d, "keycode": %d, "modifier": 2}%s\n' "$k" $((0x3A + k % 12)) "$([ "$k" -lt 24 ] && echo ,)"
    done
    echo ']}'
}
