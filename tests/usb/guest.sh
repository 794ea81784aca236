#!/bin/bash
# Runs inside the virtual machine of tests/usb/vm.sh: a USB HID gadget 04D8:EC86 on the kernel's dummy host
# controller stands in for the adapter, tavrin-gadget plays its firmware with one module of each type, and the real
# tavrin-cli (Debian's hidapi, usbhid, hidraw) works it from the host side, in both device shapes: with an interrupt
# OUT endpoint, and without one (output reports as SET_REPORT on the control pipe).
#   guest.sh BUILD_FOLDER [SECONDS]      SECONDS of each 1000 frames/s run, 10 unless given
# Prints one line per check and a summary line; the exit status is the number of failed checks (at most 100).
set -uo pipefail
build=$1
seconds=${2:-10}
cli="$build/cli/tavrin-cli"
gadget_program="$build/sim/tavrin-gadget"
work=/run/usb-test
mkdir -p "$work"
for program in "$cli" "$gadget_program" "$build/tests/usb/usb-window-check" "$build/tests/usb/usb-bus-check"; do
    [ -x "$program" ] || { echo "guest.sh: $program is missing inside the virtual machine: is $build the build folder?"; exit 1; }
done
. "$(dirname "$(readlink -f "$0")")/gadget.sh"
# The waits for answers: the emulated machine beside a busy host may answer later than the default half second (which
# the command-line tests check), and a scan listens for as long as its wait.
answer_wait=(--timeout 5000)
scan_wait=(--wait 2000)


# --- the scenarios of one device shape ---

identity_and_scan() {
    "$cli" adapters >"$work/adapters" 2>&1
    check "adapters names the gadget" contains "$work/adapters" "manufacturer: Korvane"
    check "adapters shows the product and serial" \
        bash -c "grep -qF 'product:      Mirelo CAN-USB' '$work/adapters' && grep -qF 'serial:       VM0001' '$work/adapters'"
    "$cli" scan "${scan_wait[@]}" >"$work/scan" 2>&1
    check "scan lists every module" test "$(grep -cE '^(encoder|switch|analog|keyboard|digital|display) ' "$work/scan")" -eq 6
}

parameters() {
    "$cli" set analog fast-step 200 "${answer_wait[@]}" >"$work/set" 2>&1
    check "set answers" contains "$work/set" "analog node 3: fast-step 200"
    check "get reads it back" test "$("$cli" get analog fast-step "${answer_wait[@]}" 2>&1)" = 200
    check "the write reached the module byte for byte" contains "$work/received" "01 07 D0 03 0A 0D 04 C8 00 00 00 00 00 00 00"
}

# past_lost_reports OUT PATTERN COUNT COMMAND...: runs the command, its output in OUT. Without an OUT endpoint the
# gadget keeps one output report at a time, and the next overwrites it when the gadget has not read it yet (a busy
# host, an emulated machine): the control transfer succeeded, so no program can know. When the command failed and the
# gadget got fewer than the COUNT reports of it that match PATTERN, that is said as a figure and the command runs
# again, three times at most; a command that failed though all of its reports arrived fails at once.
past_lost_reports() {
    local out=$1 pattern=$2 count=$3 try mark got
    shift 3
    for try in 1 2 3; do
        mark=$(wc -l <"$work/received")
        "$@" >"$out" 2>&1 && return 0
        got=$(tail -n +$((mark + 1)) "$work/received" | grep -c -- "$pattern")
        [ "$got" -lt "$count" ] || return 1
        echo "figure $shape: the gadget got $got of $count reports (try $try), and the command said:" \
            "$(head -c 200 "$out" | tr '\n' ' ')"
    done
    return 1
}

key_stores='^01 07 D0 04 1B 0D 05 '
key_reads='^01 07 D0 04 00 0C 05 '
keys() {
    key_file="$work/keys-in.json"
    key_file >"$key_file"
    rm -f "$work/keys-out.json"
    # a store sends the 24 keys, then reads them back
    past_lost_reports "$work/store" '^01 07 D0 04 ' 48 "$cli" keys store "$key_file" "${answer_wait[@]}"
    check "keys store" contains "$work/store" "24 key assignments stored" || sed 's/^/       /' "$work/store"
    past_lost_reports "$work/fetch" "$key_reads" 24 "$cli" keys fetch "$work/keys-out.json" "${answer_wait[@]}"
    check "keys fetch" contains "$work/fetch" "24 key assignments written" || sed 's/^/       /' "$work/fetch"
    for k in 1 12 24; do
        check "key $k arrived as sent" contains "$work/received" \
            "$(printf '01 07 D0 04 1B 0D 05 02 %02X %02X 00 00 00 00 00' $((0x3A + k % 12)) "$k")"
    done
    local mark
    mark=$(wc -l <"$work/received")
    past_lost_reports "$work/store-again" '^01 07 D0 04 ' 48 \
        "$cli" keys store "$work/keys-out.json" "${answer_wait[@]}"
    check "the fetched file stores the same keys again" \
        bash -c "grep -q '24 key assignments stored' '$work/store-again'" && check "  the same 24" stored_again "$mark"
}
# stored_again MARK: the keys stored after line MARK of the gadget's log are the 24 stored before it
stored_again() {
    local before after
    before=$(head -n "$1" "$work/received" | grep "$key_stores" | sort -u)
    after=$(tail -n +$(($1 + 1)) "$work/received" | grep "$key_stores" | sort -u)
    [ "$(wc -l <<<"$after")" -eq 24 ] && [ "$before" = "$after" ]
}

display() {
    "$cli" display write "$(printf 'ALT 12500\nHDG 270\nSPD 250 KT')" >"$work/display" 2>&1
    check "display write" contains "$work/display" "text written"
    check "every line frame arrived" test "$(grep -c '^01 07 40 06 ' "$work/received")" -ge 8
}

unplug_during_monitor() {
    "$cli" monitor --log "$work/monitor.log" >/dev/null 2>&1 &
    local monitor=$!
    until_true 30 readers_open 1
    local before
    before=$(date +%s%N)
    unbind
    wait "$monitor"
    local status=$? after
    after=$(date +%s%N)
    check "monitor ends with 3 on unplug" test "$status" -eq 3
    check "within a second ($(((after - before) / 1000000)) ms)" test $(((after - before) / 1000000)) -lt 1000
    check "the log ends with a whole line" bash -c "[ ! -s '$work/monitor.log' ] || tail -c1 '$work/monitor.log' | od -c | grep -q '\\\\n'"
    bind
    check "after binding again scan works" bash -c "'$cli' scan ${scan_wait[*]} >/dev/null 2>&1"
}

unplug_during_store() {
    ("$cli" keys store "$key_file" >"$work/store2" 2>&1; echo $? >"$work/store2.status") &
    local store=$!
    sleep 0.15
    unbind
    wait "$store"
    check "keys store ends with 3 on unplug (status $(cat "$work/store2.status"): $(head -c 200 "$work/store2"))" \
        test "$(cat "$work/store2.status")" -eq 3
    bind
    "$cli" keys fetch "$work/keys-after.json" "${answer_wait[@]}" >/dev/null 2>&1
    check "after binding again keys fetch works" test -s "$work/keys-after.json"
}

throughput() {  # throughput RATE SECONDS: numbered frames from the gadget, counted in order by the monitor
    local rate=$1 seconds=$2
    stop_gadget
    # It ends at the last frame, or at its time limit when some were lost.
    timeout $((seconds * 4 + 60)) "$cli" monitor --count $((rate * seconds)) --seconds $((seconds * 2 + 5)) \
        >"$work/stream" 2>/dev/null &
    local monitor=$!
    until_true 30 readers_open 1
    start_gadget --stream "$rate" --seconds "$seconds"
    wait "$monitor"
    stop_gadget
    local fed arrived out_of_order damaged ran late carried
    fed=$(sed -n 's/^streamed //p' "$work/gadget.out")
    late=$(sed -n 's/^stream late at most //p' "$work/gadget.out")
    read -r arrived out_of_order damaged ran _ _ <<<"$(stream_figures "$work/stream")"
    carried=$(awk -v a="$arrived" -v r="$ran" 'BEGIN { if (r > 0) printf "%.0f", a / r; else print 0 }')
    echo "figure $shape: $rate frames/s for $seconds s: sent $fed, arrived $arrived in $ran s ($carried per s)," \
        "lost $((fed - arrived)), out of order $out_of_order, damaged $damaged, the gadget fell behind by up to $late"
    # Emulation and the machine's load set the pace, so what arrives is a figure; order and every byte are checked.
    check "$rate frames/s: what arrived came whole and in order" \
        test "$out_of_order" -eq 0 -a "$damaged" -eq 0 -a "${arrived:-0}" -gt 0
    start_gadget
}

# A reader of monitor's output that stalls for 4 s at 1000 frames/s costs no frame. A pipe holds some 1400 lines;
# the monitor's writes then wait until the reader wakes, while frames go on arriving. The stream is paced by a second
# reader of the adapter, so the kernel drops none unless the monitor's own reader falls behind: every frame must
# come, and the monitor ends at its 3000th.
stalled_reader() {
    stop_gadget
    local fed=3000
    start_pacer
    (timeout 300 "$cli" monitor --count "$fed" 2>"$work/stalled.err"; echo $? >"$work/stalled.status") |
        (until_true 60 test -s "$work/paced"; sleep 4; cat) >"$work/stalled" &
    local pipeline=$!
    until_true 30 readers_open 2
    # The stream is paced by a second reader of the node, not by this one: at 250 frames/s the program's background
    # reader may be left unrun for a quarter of a second before its own queue of 64 overflows (at 1000 frames/s, for
    # 64 ms, which a busy emulated machine did once). Throughput has its figures below.
    start_gadget --stream 250 --seconds 12 --paced-by "$work/paced"
    wait "$pipeline"
    stop_gadget
    stop_pacer
    local arrived out_of_order damaged
    read -r arrived out_of_order damaged _ _ _ <<<"$(stream_figures "$work/stalled")"
    echo "figure $shape: a reader stalled for 4 s at 250 frames/s: sent $fed, arrived $arrived," \
        "out of order $out_of_order, damaged $damaged"
    check "a reader stalled for 4 s: every frame of $fed, whole and in order, status $(cat "$work/stalled.status")" \
        test "$arrived" -eq "$fed" -a "$out_of_order" -eq 0 -a "$damaged" -eq 0 -a "$(cat "$work/stalled.status")" -eq 0
    start_gadget
}

# Two programs reading the one adapter: hidraw gives each open node a queue of its own, and every input report goes
# to every queue. The stream is paced by a third reader.
two_readers() {
    stop_gadget
    local fed=2000 i readers=()
    start_pacer
    for i in 1 2; do
        (timeout 300 "$cli" monitor --count "$fed" >"$work/reader$i" 2>/dev/null; echo $? >"$work/reader$i.status") &
        readers+=($!)
    done
    until_true 30 readers_open 3
    start_gadget --stream 500 --seconds 4 --paced-by "$work/paced"  # the only traffic: each monitor ends at its last
    wait "${readers[@]}"
    stop_gadget
    stop_pacer
    local arrived out_of_order damaged
    for i in 1 2; do
        read -r arrived out_of_order damaged _ _ _ <<<"$(stream_figures "$work/reader$i")"
        echo "figure $shape: reader $i of two at 500 frames/s: sent $fed, arrived $arrived," \
            "out of order $out_of_order, damaged $damaged"
        check "two programs read the adapter: reader $i has every frame of $fed, whole and in order" \
            test "$arrived" -eq "$fed" -a "$out_of_order" -eq 0 -a "$damaged" -eq 0 -a "$(cat "$work/reader$i.status")" -eq 0
    done
    start_gadget
}

# The real windows under Xvfb, each a program of its own on the one adapter: the bus window first, then, once it
# reads, the configuration window, whose check unplugs the adapter and plugs it in again. Their screenshots go to the
# host.
window() {
    stop_gadget
    start_gadget --activity 300
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/usb/usb-bus-check" \
        "${TAVRIN_OUT:-$work}/bus-window-$shape.png" >"$work/bus-window" 2>&1 &
    local bus=$!
    check "the bus window reads the adapter" until_true 120 grep -q '^reading$' "$work/bus-window"
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/usb/usb-window-check" "$gadget/UDC" "$(udc)" \
        "${TAVRIN_OUT:-$work}/window-$shape.png" >"$work/window" 2>&1
    local status=$?
    sed -n 's/^\(ok  \|FAIL\)/&/p; s/^ *message box/&/p' "$work/window"
    check "the window on the real stack (status $status)" test "$status" -eq 0
    check "  and its Digital toggle reached the module byte for byte" \
        contains "$work/received" "01 07 28 05 0B 03 00 02 00 00 00 00 00 00 00"
    wait "$bus"
    status=$?
    sed -n 's/^\(ok  \|FAIL\)/&/p' "$work/bus-window"
    check "the bus window beside it (status $status)" test "$status" -eq 0
    stop_gadget
    start_gadget
}

composite() {  # the interface-0 rule on devices with more than one interface
    shape=composite
    make_gadget 0 hid.usb0 hid.usb1 || { check "two HID functions bind" false; return; }
    start_gadget --device /dev/hidg0
    "$cli" adapters >"$work/adapters2" 2>&1
    check "adapters lists both interfaces" test "$(grep -c '^  interface: ' "$work/adapters2")" -eq 2
    "$cli" scan "${scan_wait[@]}" >"$work/scan2" 2>&1
    check "two HID functions: the one at interface 0 is used" test "$(grep -cE '^(encoder|display) ' "$work/scan2")" -eq 2
    stop_gadget
    remove_gadget
    make_gadget 0 Loopback.first hid.usb0 || { check "a loopback then a HID function bind" false; return; }
    "$cli" scan >"$work/scan3" 2>&1
    local status=$?
    check "HID only at interface 1: no adapter taken (status $status)" test "$status" -eq 3
    check "  and it says so" contains "$work/scan3" "no Mirelo adapter found"
    remove_gadget
}

# The shipped udev rule under systemd-udevd: without it the node is root's alone (0600); with it, 0660 and tagged
# for logind's seat access.
udev_rule() {
    shape=udev
    local rule mode
    rule="$(dirname "$(readlink -f "$0")")/../../udev/70-tavrin-mirelo.rules"
    mkdir -p /run/udev/rules.d
    export SYSTEMD_IGNORE_CHROOT=1  # the tests run chrooted into the host's files; udevadm would refuse to act
    /lib/systemd/systemd-udevd --daemon --resolve-names=never || { check "systemd-udevd starts" false; return; }
    make_gadget 0 || { check "the gadget binds" false; return; }
    udevadm settle --timeout=30
    mode=$(stat -c %a /dev/hidraw0)
    check "without the rule the node stays root's ($mode)" test "$mode" = 600
    remove_gadget
    cp "$rule" /run/udev/rules.d/
    udevadm control --reload
    make_gadget 0 || { check "the gadget binds again" false; return; }
    udevadm settle --timeout=30
    mode=$(stat -c %a /dev/hidraw0)
    check "with the rule the node is 0660 ($mode)" test "$mode" = 660
    udevadm info --query=property /dev/hidraw0 >"$work/udev-hidraw" 2>&1
    check "  and tagged uaccess" grep -q '^TAGS=.*:uaccess:' "$work/udev-hidraw"
    local device
    device=$(grep -l '^04d8$' /sys/bus/usb/devices/*/idVendor | head -1)
    udevadm info --query=property --path="${device%/idVendor}" >"$work/udev-usb" 2>&1
    check "the USB device is tagged uaccess too" grep -q '^TAGS=.*:uaccess:' "$work/udev-usb"
    check "tavrin-cli still finds the adapter" bash -c "'$cli' adapters >/dev/null 2>&1"
    remove_gadget
    udevadm control --exit
    rm -f /run/udev/rules.d/70-tavrin-mirelo.rules
}

# tavrin-cli bridge on the kernel's CAN stack: vcan0, candump, cansend, cangen and python-can on one side, the
# gadget adapter on the other.
can_frames() { sed -n 's/^([0-9.]*) vcan0 \([0-9A-F#]*\)$/\1/p' "$1"; }    # candump -L lines as ID#DATA
traffic_on_vcan0() { [ "$(can_frames "$work/candump" | grep -vc '^7D0#')" -ge "$(wc -l <"$work/sent-frames")" ]; }
report_frames() { awk '{ printf "%s%s#%s%s%s%s%s%s%s%s\n", substr($2, 2), $3, $4, $5, $6, $7, $8, $9, $10, $11 }' "$1"; }

bridge() {
    local seconds=$1
    ip link add dev vcan0 type vcan && ip link set vcan0 up || { check "vcan0 comes up" false; return; }
    stop_gadget
    "$cli" bridge vcan0 >"$work/bridge.out" 2>"$work/bridge.err" &
    local bridge=$!
    candump -r 4194304 -L vcan0 >"$work/candump" &  # a large buffer: emulation may hold candump for a while
    local dump=$!
    check "the bridge has the adapter open" until_true 30 readers_open 1
    start_gadget --activity 100 --sent "$work/sent"
    until_true 30 has_lines "$work/candump" ' vcan0 7' 1  # the modules' traffic reaches vcan0
    cansend vcan0 7D0#00000C0000000000  # the discovery request: every module answers with its identification
    until_true 30 has_lines "$work/candump" ' vcan0 7D1#....0C' 6
    stop_gadget
    report_frames "$work/sent" >"$work/sent-frames"
    # candump shows every frame the host took once it has as many as the gadget sent, however slow the machine.
    until_true 30 traffic_on_vcan0
    kill -INT "$dump"
    wait "$dump"
    can_frames "$work/candump" | grep -v '^7D0#' >"$work/dump-frames"
    check "the modules' traffic on vcan0 byte for byte ($(wc -l <"$work/sent-frames") frames)" \
        bash -c "[ -s '$work/sent-frames' ] && cmp -s '$work/sent-frames' '$work/dump-frames'"
    check "cansend's request reached the modules" contains "$work/received" "01 07 D0 00 00 0C 00 00 00 00 00 00 00 00 00"
    check "  and their six answers came back on vcan0" test "$(grep -c '^7D1#....0C' "$work/dump-frames")" -eq 6
    printf '%s\n' 'import can, time' \
        'bus = can.Bus(interface="socketcan", channel="vcan0")' \
        'bus.send(can.Message(arbitration_id=0x7D0, data=[3, 0, 12, 0, 0, 0, 0, 0], is_extended_id=False))' \
        'end = time.time() + 30' \
        'while time.time() < end:' \
        '    m = bus.recv(end - time.time())' \
        '    if m is not None and m.arbitration_id == 0x7D1 and m.data[0] == 3:' \
        '        print("answer", m.data.hex().upper()); break' >"$work/ask.py"
    start_gadget
    /usr/bin/python3 "$work/ask.py" >"$work/python" 2>&1
    check "python-can asks node 3 and hears its answer" contains "$work/python" "answer 030C0C000718"
    stop_gadget

    # A numbered stream each way, eight distinct bytes a frame. From the adapter it is paced by candump's lines (a
    # line as each frame comes), so that nothing on the way overflows however slow the machine is: each frame lost
    # was lost by the bridge. A probe frame 7FE shows that candump reads before the stream starts.
    rm -f "$work/candump-stream"
    stdbuf -oL candump -r 4194304 -L vcan0,123:7FF,7FE:7FF >"$work/candump-stream" &
    dump=$!
    until_true 30 bash -c "cansend vcan0 7FE#00; grep -q ' vcan0 7FE#' '$work/candump-stream'"
    local fed=$((seconds * 1000))
    start_gadget --stream 1000 --seconds "$seconds" --paced-by "$work/candump-stream"
    until_true $((seconds * 10 + 60)) has_lines "$work/candump-stream" ' vcan0 123#' "$fed"
    kill -INT "$dump"
    wait "$dump"
    stop_gadget
    local streamed arrived out_of_order damaged ran overtaken
    streamed=$(sed -n 's/^streamed //p' "$work/gadget.out")
    # In the order the bridge wrote them: the system stamps each frame as the bridge writes it, then queues it on the
    # CPU the bridge ran on for candump, and with two CPUs one queue may hand a frame over before the other hands
    # over one written earlier. How often that happened is a figure of the system's.
    read -r arrived out_of_order damaged ran _ _ overtaken \
        <<<"$(stream_figures "$work/candump-stream" --written-order)"
    echo "figure bridge: adapter to vcan0, $streamed frames at up to 1000/s, $arrived arrived in $ran s," \
        "$out_of_order out of order as written, $damaged damaged; $overtaken reached candump before one written earlier"
    check "adapter to vcan0 at 1000 frames/s: $arrived of $streamed, whole and in order" \
        test "${arrived:-0}" -eq "${streamed:-1}" -a "$out_of_order" -eq 0 -a "$damaged" -eq 0
    # The other way, 1 ms apart, as canplayer plays a log. What the system drops before the bridge reads it, the
    # bridge counts and says: every frame of the stream must reach the adapter or be among those.
    start_gadget
    local frames=$((seconds * 1000)) began ended
    awk -v n="$frames" 'BEGIN { for (i = 0; i < n; i++)
        printf "(%d.%06d) vcan0 124#%08X%08X\n", i / 1000, i % 1000 * 1000, i, 4294967295 - i }' >"$work/to-adapter.log"
    began=$(date +%s%N)
    # On one CPU, so that its frames reach the bridge's socket through one queue, in the order it wrote them.
    taskset -c 0 canplayer -I "$work/to-adapter.log"
    ended=$(date +%s%N)
    until_settled "$work/received" '^01 01 24 ' "$frames"
    stop_gadget
    kill -INT "$bridge"
    wait "$bridge"
    local status=$? lost
    lost=$(sed -n 's/.* skipped (extended, remote or CAN FD), \([0-9]*\) lost$/\1/p' "$work/bridge.out")
    awk '$1 $2 $3 == "010124" { printf "(0.000000) adapter 124#%s%s%s%s%s%s%s%s\n", $4, $5, $6, $7, $8, $9, $10, $11 }' \
        "$work/received" >"$work/to-adapter.received"
    read -r arrived out_of_order damaged _ _ _ <<<"$(stream_figures "$work/to-adapter.received" --id 124)"
    echo "figure bridge: vcan0 to adapter, $frames frames from canplayer in $(((ended - began) / 1000000)) ms" \
        "($((frames * 1000000000 / (ended - began))) per s), $arrived arrived, ${lost:-?} lost by the bridge's count," \
        "$out_of_order out of order, $damaged damaged"
    check "vcan0 to adapter at 1000 frames/s: $arrived of $frames, whole and in order, and ${lost:-?} counted lost" \
        test "$((arrived + ${lost:-0}))" -eq "$frames" -a -n "$lost" -a "$out_of_order" -eq 0 -a "$damaged" -eq 0
    check "Ctrl-C ends the bridge with 0, or 1 with frames lost (status $status)" \
        test "$status" -eq "$([ "${lost:-0}" -gt 0 ] && echo 1 || echo 0)"
    check "  and its summary: nothing skipped" grep -q ' 0 skipped (extended, remote or CAN FD), ' "$work/bridge.out"
    cat "$work/bridge.out"

    "$cli" bridge vcan0 >"$work/bridge2.out" 2>"$work/bridge2.err" &
    bridge=$!
    start_gadget
    until_true 30 readers_open 1
    cansend vcan0 18DAF110#01
    cansend vcan0 123#R
    # A frame that goes through after them: once it reached the module, the bridge has read the two before.
    cansend vcan0 7D0#05000C0000000000
    until_true 30 contains "$work/received" "01 07 D0 05 00 0C 00 00 00 00 00 00 00 00 00"
    unbind
    wait "$bridge"
    status=$?
    check "unplugged during the bridge: status 3 ($status)" test "$status" -eq 3
    check "  saying so, after counting the extended and the remote frame" bash -c \
        "grep -q ' 2 skipped' '$work/bridge2.out' && grep -q 'the adapter was unplugged' '$work/bridge2.err'"
    bind
    ip link set vcan0 down
    "$cli" bridge vcan0 >/dev/null 2>"$work/bridge3.err"
    status=$?
    check "a vcan0 that is down: status 2 and what to do" bash -c \
        "[ $status -eq 2 ] && grep -qF \"vcan0 is down: 'sudo ip link set vcan0 up'\" '$work/bridge3.err'"
    ip link del dev vcan0
    stop_gadget
    start_gadget
}

run_shape() {
    shape=$1
    make_gadget "$2" || { check "the gadget binds" false; return; }
    rm -f "$work"/received
    start_gadget
    identity_and_scan
    parameters
    keys
    display
    unplug_during_monitor
    unplug_during_store
    throughput 1000 "$seconds"
    stalled_reader
    two_readers
    [ "$shape" = interrupt-out ] && bridge "$seconds"
    for rate in 2000 4000 8000; do throughput "$rate" 3; done  # how far past USB's 1000 reports/s the stack goes
    window
    stop_gadget
    remove_gadget
}

shape=setup
check "modules load" load_modules vcan can_raw
run_shape "interrupt-out" 0
run_shape "control-pipe" 1
composite
udev_rule
echo "summary: $passed passed, $failures failed"
exit $((failures > 100 ? 100 : failures))
