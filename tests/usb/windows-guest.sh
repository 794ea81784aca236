#!/bin/bash
# Runs inside the virtual machine of tests/usb/vm.sh: the Windows tavrin-cli.exe and the window, cross-built, under
# Wine against the gadget adapter of gadget.sh, through Wine's own HID stack (hidclass and winebus over the hidraw
# node) and hidapi's Windows backend, in both device shapes. Every command's output reports are checked byte for
# byte at the gadget against what the Linux tavrin-cli sends for the same command.
#   windows-guest.sh LINUX_BUILD WINDOWS_BUILD WINE_PREFIX
# WINE_PREFIX is made by tests/usb/wine-prefix.sh; it is read-only here, and becomes the lower layer of an overlay.
# Prints one line per check, a few figures and a summary line; the exit status is the number of failed checks (at
# most 100).
#
# What Wine does its own way is not asserted: the identity strings, the bytes a write reports, the unplug's error
# code. Wine's HID stack keeps up with about 100 input reports/s under emulation, and on a slow run lost a few at
# that rate: the stream runs at half of it.
set -uo pipefail
linux_build=$1
windows_build=$2
lower_prefix=$3
gadget_program="$linux_build/sim/tavrin-gadget"
linux_cli="$linux_build/cli/tavrin-cli"
work=/run/usb-test
# The Windows test programs and, beside them only, the stand-in for what Wine 8's cfgmgr32 lacks.
programs=/tmp/windows-programs
mkdir -p "$work" "$programs"
cd "$work"  # files are named as both systems read them: relative to the working folder
for file in "$gadget_program" "$linux_cli" "$windows_build/cli/tavrin-cli.exe" \
    "$windows_build/tests/usb/usb-window-check.exe" "$windows_build/tests/usb/usb-bus-check.exe" \
    "$windows_build/tests/usb/cfgmgr32.dll"; do
    [ -f "$file" ] || { echo "windows-guest.sh: $file is missing inside the virtual machine"; exit 1; }
done
cp "$windows_build/cli/tavrin-cli.exe" "$windows_build/tests/usb/usb-window-check.exe" \
    "$windows_build/tests/usb/usb-bus-check.exe" "$windows_build/tests/usb/cfgmgr32.dll" "$programs/"
. "$(dirname "$(readlink -f "$0")")/gadget.sh"

wine=/usr/lib/wine/wine64
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
# The programs as commands that timeout and kill can take: the stand-in is loaded by them only, while Wine's own
# services, started before, keep Wine's.
for program in tavrin-cli usb-window-check usb-bus-check; do
    printf '#!/bin/sh\nWINEDLLOVERRIDES="mscoree,mshtml=;cfgmgr32=n,b" exec %s %s "$@"\n' \
        "$wine" "$programs/$program.exe" >"$programs/$program"
    chmod +x "$programs/$program"
done
cli_exe=$programs/tavrin-cli
millis() { echo $(($(date +%s%N) / 1000000)); }

start_wine() {
    mkdir -p /tmp/prefix-changes /tmp/prefix-work /tmp/prefix
    mount -t overlay overlay \
        -o "lowerdir=$lower_prefix,upperdir=/tmp/prefix-changes,workdir=/tmp/prefix-work" /tmp/prefix || return 1
    export WINEPREFIX=/tmp/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Wine's HID bus learns of an adapter plugged in while it runs from udev's events.
    SYSTEMD_IGNORE_CHROOT=1 /lib/systemd/systemd-udevd --daemon --resolve-names=never || return 1
    # wide enough for the two windows side by side
    Xvfb :9 -screen 0 2200x1024x24 -nolisten tcp >/dev/null 2>&1 &
    export DISPLAY=:9
    until_true 30 test -S /tmp/.X11-unix/X9 || return 1
    local began
    began=$(millis)
    wineserver -p && "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || return 1
    echo "figure wine: Wine and its services started in $(($(millis) - began)) ms"
}

# Whether Windows lists the adapter at interface 0 (a few seconds after it was plugged in, Wine's HID bus has it).
listed() { "$cli_exe" adapters 2>/dev/null | tr -d '\r' | grep -q '^  interface:    0$'; }
wait_listed() {
    local began
    began=$(millis)
    until_true 60 listed || return 1
    echo "figure $shape: listed $(($(millis) - began)) ms after it was plugged in"
}

# The gadget logs each output report before its modules see it, and a command that waits for an answer to its last
# report ends after that: a Linux get after a command has every report of the command logged before its own.
settled() { "$linux_cli" get analog fast-step >/dev/null 2>&1; }
settling_reports=0
count_settling_reports() {
    local mark
    mark=$(wc -l <"$work/received")
    settled || return 1
    settling_reports=$(($(wc -l <"$work/received") - mark))
}

# reports_of FILE COMMAND...: runs the command and keeps in FILE the output reports the gadget received for it
reports_of() {
    local file=$1 mark status
    shift
    mark=$(wc -l <"$work/received")
    "$@"
    status=$?
    settled || status=99
    awk -v first=$((mark + 1)) -v last=$(($(wc -l <"$work/received") - settling_reports)) \
        'NR >= first && NR <= last' "$work/received" >"$file"
    return $status
}

# same_reports NAME COMMAND...: runs the command with the Windows tavrin-cli and compares the output reports it sent,
# as the gadget received them, with those the Linux tavrin-cli sent for the same command in the first device shape.
# (Without an OUT endpoint the gadget holds one report at a time: Linux's quick succession loses some there, so that
# shape's are no reference.)
reference=/run/usb-test-reference
same_reports() {
    local name=$1 status
    shift
    mkdir -p "$reference"
    [ -f "$reference/$name" ] || reports_of "$reference/$name" "$linux_cli" "$@" >"$work/$name.linux" 2>&1
    reports_of "$work/$name.windows-reports" "$cli_exe" "$@" >"$work/$name.windows" 2>&1
    status=$?
    if [ $status -ne 0 ] && [ ! -s "$work/$name.windows-reports" ]; then
        # Seen once under Wine, in a run whose commands before and after it passed: a command that failed without a
        # single report reaching the adapter. What it printed is kept; the second run is what is checked.
        echo "figure $shape: $name failed under Wine (status $status) and no report reached the adapter; it said:" \
            "$(tr -d '\r' <"$work/$name.windows" | head -3 | paste -sd ' ')"
        reports_of "$work/$name.windows-reports" "$cli_exe" "$@" >"$work/$name.windows" 2>&1
        status=$?
    fi
    check "$name: status $status, $(wc -l <"$work/$name.windows-reports") output reports, byte for byte as Linux's" \
        bash -c "[ $status -eq 0 ] && [ -s '$reference/$name' ] && cmp -s '$reference/$name' '$work/$name.windows-reports'" ||
        tr -d '\r' <"$work/$name.windows" | head -5 | sed 's/^/       /'
}

commands() {
    check "a Linux get answers (it marks the end of each command's reports)" count_settling_reports
    local status=0
    "$cli_exe" adapters >"$work/adapters" 2>&1 || status=$?
    if [ ! -s "$work/adapters" ]; then
        # Seen once under Wine, right after a listing that worked: not a word, not even the refusal it prints with
        # no adapter. Said as a figure; the second run is what is checked.
        echo "figure $shape: adapters printed nothing (status $status); run again"
        "$cli_exe" adapters >"$work/adapters" 2>&1
    fi
    tr -d '\r' <"$work/adapters" >"$work/adapters.text"
    check "adapters lists the one interface, 0, and opens it" bash -c \
        "[ \$(grep -c '^  interface: ' '$work/adapters.text') -eq 1 ] && grep -q '^  interface:    0$' '$work/adapters.text' && grep -q '^  opens:        yes$' '$work/adapters.text'"
    same_reports scan scan
    check "  scan lists every module" test "$(tr -d '\r' <"$work/scan.windows" | grep -cE '^(encoder|switch|analog|keyboard|digital|display) ')" -eq 6
    same_reports set set analog fast-step 210
    check "  set answers" contains "$work/set.windows" "analog node 3: fast-step 210"
    check "  and its write reached the module byte for byte" \
        contains "$work/set.windows-reports" "01 07 D0 03 0A 0D 04 D2 00 00 00 00 00 00 00"
    same_reports get get analog fast-step
    check "  get reads it back" test "$(tr -d '\r' <"$work/get.windows")" = 210
    key_file >"$work/keys-in.json"
    same_reports "keys store" keys store keys-in.json
    check "  all 24 keys arrived as sent" test "$(grep -c '^01 07 D0 04 1B 0D 05 02' "$work/keys store.windows-reports")" -eq 24
    for k in 1 12 24; do
        check "  key $k byte for byte" contains "$work/keys store.windows-reports" \
            "$(printf '01 07 D0 04 1B 0D 05 02 %02X %02X 00 00 00 00 00' $((0x3A + k % 12)) "$k")"
    done
    same_reports "keys fetch" keys fetch keys-out.json
    check "  the fetched file holds the 24 keys stored" /usr/bin/python3 -c '
import json, sys
keys = json.load(open(sys.argv[1]))["keys"]
sys.exit(keys != [{"key": k, "keycode": 0x3A + k % 12, "modifier": 2} for k in range(1, 25)])' "$work/keys-out.json"
    same_reports display display write "$(printf 'ALT 12500\nHDG 270\nSPD 250 KT')"
    check "  every line frame arrived" test "$(grep -c '^01 07 40 06 ' "$work/display.windows-reports")" -ge 8
}

# 500 numbered frames at up to 50/s: all of them, in order, with the adapter's times. The stream is paced by the
# monitor's own lines of it (at most 32 frames ahead of them; hidapi asks Windows to queue 64 input reports), so
# that the queues on the way cannot overflow however slowly a loaded machine runs the emulated one: a frame then
# lost, the program or Wine's stack lost. At a fixed 50 frames/s, beside a load on two cores, 87 of 500 were lost
# once, at 413 read.
monitor_stream() {
    stop_gadget
    start_gadget --activity 100
    "$cli_exe" monitor --seconds 120 >"$work/stream.out" 2>"$work/stream.err" &
    local monitor=$!
    # The stream starts once the monitor shows the modules' traffic: it has the adapter open.
    check "monitor is reading" until_true 60 has_lines "$work/stream.out" 'mirelo0' 1
    stop_gadget
    # Only the stream's lines count for its pace; the follower ends with the monitor.
    tail -n +1 -f --pid="$monitor" "$work/stream.out" | grep --line-buffered ' mirelo0 123#' >"$work/stream-paced" &
    start_gadget --stream 50 --seconds 10 --sent "$work/stream-sent" --paced-by "$work/stream-paced"
    local fed=500
    until_true 60 has_lines "$work/stream.out" ' mirelo0 123#' "$fed"
    sleep 1  # what would come after the last one
    kill "$monitor" 2>/dev/null
    wait "$monitor"
    stop_gadget
    local arrived out_of_order damaged times
    read -r arrived out_of_order damaged _ _ times <<<"$(stream_figures "$work/stream.out" --sent "$work/stream-sent")"
    echo "figure $shape: monitor at up to 50 frames/s, paced by its lines: sent $fed, arrived $arrived," \
        "out of order $out_of_order, damaged $damaged, times off the adapter's $times"
    check "monitor at up to 50 frames/s: $arrived of $fed, whole and in order" \
        test "$arrived" -eq "$fed" -a "$out_of_order" -eq 0 -a "$damaged" -eq 0
    check "  each with the adapter's time" test "$times" -eq 0
    start_gadget
}

# unplugged COMMAND_NAME READY_FILE PATTERN COUNT COMMAND...: the command runs until READY_FILE has COUNT more
# lines that match than it had before, the adapter is then unplugged, and the command must end with status 3 within
# seconds
unplugged() {
    local name=$1 ready=$2 pattern=$3 count=$4
    shift 4
    count=$(($(lines_in "$ready" "$pattern") + count))
    (timeout 60 "$@" >"$work/$name.unplug" 2>&1; echo $? >"$work/$name.status") &
    local command=$!
    check "$name is under way" until_true 60 has_lines "$ready" "$pattern" "$count"
    local began
    began=$(millis)
    unbind
    wait "$command"
    local took=$(($(millis) - began)) status
    status=$(cat "$work/$name.status")
    echo "figure $shape: $name ended $took ms after the unplug, with status $status: $(head -c 200 "$work/$name.unplug")"
    # Wine fails the pending read 0.5-1.4 s after the unbind when idle; the bound is for a hang, on a busy machine too
    check "unplugged during $name: status 3 ($status) within 10 s ($took ms)" test "$status" -eq 3 -a "$took" -lt 10000
    bind
    wait_listed
}

unplugs() {
    stop_gadget
    start_gadget --activity 100
    rm -f monitor.log  # the monitor's own, once it runs
    unplugged monitor "$work/monitor.log" mirelo0 1 "$cli_exe" monitor --log monitor.log
    stop_gadget
    start_gadget
    unplugged "keys store" "$work/received" '^01 07 D0 04 1B' 1 "$cli_exe" keys store keys-in.json
    check "after plugging in again keys fetch works" \
        bash -c "'$cli_exe' keys fetch keys-after.json >'$work/keys-after.out' 2>&1 && test -s keys-after.json" ||
        echo "figure $shape: keys fetch after plugging in again said: $(tr -d '\r' <"$work/keys-after.out" | head -c 300)"
}

# screenshot_when_asked PNG: takes the window's screenshot from the X server once the check asks for it, with the file
# PNG.wanted that holds the window's place (WxH+X+Y)
screenshot_when_asked() {
    local place
    until_true 120 test -f "$1.wanted" || return 1
    place=$(tr -d '\r\n' <"$1.wanted")
    if ! [[ $place =~ ^[0-9]+x[0-9]+[-+][0-9]+[-+][0-9]+$ ]]; then
        echo "FAIL  screenshot: the check asked for the place '$place'"
        return 1
    fi
    import -display "$DISPLAY" -window root -crop "$place" +repage "$1.part.png" && mv "$1.part.png" "$1" &&
        rm -f "$1.wanted"
}

# The windows, each a program of its own on the one adapter: the bus window first, then, once it reads, the
# configuration window, whose check unplugs the adapter and plugs it in again.
window() {
    stop_gadget
    start_gadget --activity 300
    local screenshot="${TAVRIN_OUT:-$work}/window-$shape.png" bus_screenshot="${TAVRIN_OUT:-$work}/bus-window-$shape.png"
    rm -f "$screenshot" "$screenshot.wanted" "$bus_screenshot" "$bus_screenshot.wanted" "$work/bus-window"
    "$programs/usb-bus-check" "$(winpath "$bus_screenshot")" >"$work/bus-window" 2>&1 &
    local bus=$!
    screenshot_when_asked "$bus_screenshot" &
    local bus_shot=$!
    check "the bus window reads the adapter" until_true 300 grep -q '^reading' "$work/bus-window"
    "$programs/usb-window-check" "$(winpath "$gadget/UDC")" "$(udc)" "$(winpath "$screenshot")" >"$work/window" 2>&1 &
    local window=$!
    screenshot_when_asked "$screenshot"
    wait "$window"
    local status=$?
    tr -d '\r' <"$work/window" | sed -n 's/^\(ok  \|FAIL\)/&/p; s/^ *message box/&/p'
    check "the window on Wine's HID stack (status $status)" test "$status" -eq 0
    check "  and its Digital toggle reached the module byte for byte" \
        contains "$work/received" "01 07 28 05 0B 03 00 02 00 00 00 00 00 00 00"
    wait "$bus"
    status=$?
    wait "$bus_shot"
    tr -d '\r' <"$work/bus-window" | sed -n 's/^\(ok  \|FAIL\)/&/p'
    check "the bus window beside it (status $status)" test "$status" -eq 0
    stop_gadget
    start_gadget
}

# pace_by_slower OUT PID FILE...: while PID runs, keeps OUT as many lines long as the fewest stream lines any FILE
# holds, for the gadget's --paced-by.
pace_by_slower() {
    local out=$1 pid=$2 written=0 fewest file n
    shift 2
    : >"$out"
    while kill -0 "$pid" 2>/dev/null; do
        fewest=
        for file in "$@"; do
            n=$(lines_in "$file" ' mirelo0 123#')
            if [ -z "$fewest" ] || [ "$n" -lt "$fewest" ]; then fewest=$n; fi
        done
        while [ "$written" -lt "$fewest" ]; do
            echo >>"$out"
            written=$((written + 1))
        done
        sleep 0.05
    done
}

# Two programs reading the one adapter: Windows' HID class driver, and Wine's, give each open handle a queue of its
# own, and every input report goes to every queue. Each handle costs Wine's stack as much as one reader alone: two at
# 50 frames/s are the 100 reports/s it keeps up with, and a slow run lost some, so the two read at up to half that,
# paced by the slower reader's lines of the stream (at 25 a second unpaced, beside a load on two cores, they read 289
# and 266 of 300 once).
two_readers() {
    stop_gadget
    start_gadget --activity 100
    local i readers=()
    for i in 1 2; do
        "$cli_exe" monitor --seconds 120 >"$work/reader$i" 2>/dev/null &
        readers+=($!)
    done
    # The stream starts once both show the modules' traffic: both have the adapter open.
    check "two monitors are reading" until_true 60 bash -c "grep -q mirelo0 '$work/reader1' && grep -q mirelo0 '$work/reader2'"
    stop_gadget
    pace_by_slower "$work/readers-paced" "${readers[0]}" "$work/reader1" "$work/reader2" &
    start_gadget --stream 25 --seconds 12 --paced-by "$work/readers-paced"
    local fed=300 arrived out_of_order damaged
    until_true 60 bash -c "[ \$(grep -c ' mirelo0 123#' '$work/reader1') -ge $fed ] && [ \$(grep -c ' mirelo0 123#' '$work/reader2') -ge $fed ]"
    sleep 1  # what would come after the last one
    kill "${readers[@]}" 2>/dev/null
    wait "${readers[@]}"
    stop_gadget
    for i in 1 2; do
        read -r arrived out_of_order damaged _ _ _ <<<"$(stream_figures "$work/reader$i")"
        echo "figure $shape: reader $i of two at up to 25 frames/s, paced by the slower: sent $fed, arrived $arrived," \
            "out of order $out_of_order, damaged $damaged"
        check "two programs read the adapter: reader $i has every frame of $fed, whole and in order" \
            test "$arrived" -eq "$fed" -a "$out_of_order" -eq 0 -a "$damaged" -eq 0
    done
    start_gadget
}

run_shape() {
    shape=windows-$1
    make_gadget "$2" || { check "the gadget binds" false; return; }
    rm -f "$work/received"
    start_gadget
    check "Windows lists the adapter" wait_listed
    commands
    monitor_stream
    two_readers
    unplugs
    window
    stop_gadget
    remove_gadget
}

# The interface-0 rule where the adapter's HID interface 0 is enumerated second
composite() {
    shape=windows-composite
    make_gadget 0 hid.usb0 hid.usb1 || { check "two HID functions bind" false; return; }
    start_gadget --device /dev/hidg0
    wait_listed
    TAVRIN_WINE_LIST_BACKWARDS=1 "$cli_exe" adapters 2>&1 | tr -d '\r' >"$work/adapters2"
    check "adapters lists interface 1 first, then 0" bash -c \
        "[ \"\$(grep '^  interface: ' '$work/adapters2' | tr -s ' ' | cut -d' ' -f3 | tr '\n' ' ')\" = '1 0 ' ]"
    TAVRIN_WINE_LIST_BACKWARDS=1 "$cli_exe" scan 2>&1 | tr -d '\r' >"$work/scan2"
    check "scan uses interface 0, enumerated second" \
        test "$(grep -cE '^(encoder|switch|analog|keyboard|digital|display) ' "$work/scan2")" -eq 6
    stop_gadget
    remove_gadget
}

shape=setup
check "modules load" load_modules overlay
check "Wine starts" start_wine
run_shape interrupt-out 0
run_shape control-pipe 1
composite
wineserver -k
[ -z "${TAVRIN_OUT:-}" ] || cp -r "$work" "$TAVRIN_OUT/"  # what the checks kept, for a look at a failure
echo "summary: $passed passed, $failures failed"
exit $((failures > 100 ? 100 : failures))
