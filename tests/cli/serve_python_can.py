#!/usr/bin/python3
"""tavrin-cli --demo serve, reached by python-can's socketcand interface as a user would reach it.

    serve_python_can.py PROGRAM [PROGRAM ARGUMENTS ...]

PROGRAM runs tavrin-cli (on Windows builds: Wine and tavrin-cli.exe, ended by a kill: Wine's processes take no
Ctrl-C from outside). Two clients connect; one asks every module to identify itself; both must see the same
answers of the six demo modules, the other must see the request as sent, and a frame the second sends must reach
the first byte for byte. Python-can loads under the system's Python
(Debian's python3-can)."""
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

import can

PATIENCE = 60  # seconds; Wine starts slowly on a busy machine
DISCOVERY = bytes([0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00])
FROM_SECOND = bytes([0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88])
# node and CAN-ID of each module of the demo bus as it starts
DEMO_MODULES = {(1, 0x708), (2, 0x710), (3, 0x718), (4, 0x720), (5, 0x728), (6, 0x740)}


def kill(server):
    os.killpg(server.pid, signal.SIGKILL)


def fail(message, server=None):
    if server is not None:
        kill(server)
        out, err = server.communicate()
        message += f"\nthe server printed:\n{out.decode()}{err.decode()}"
    sys.exit(message)


def first_line(server):
    """The server's first line; none when it ended at once with no output, as Wine fails a start now and then."""
    started = time.monotonic()
    deadline = started + PATIENCE
    line = b""
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([server.stdout], [], [], left)[0]:
            fail(f"the server printed no first line within {PATIENCE} s: {line!r}", server)
        byte = os.read(server.stdout.fileno(), 1)
        if not byte and not line and time.monotonic() - started < 0.3 and server.wait() != 0:
            return None
        if not byte:
            fail(f"the server ended before its first line: {line!r}", server)
        line += byte
    return line.decode()


def start(program, env):
    for attempt in (1, 2):
        # A process group of its own: under Wine, tavrin-cli.exe --demo runs the demo program as a second process,
        # which a kill of the group ends too.
        server = subprocess.Popen(program + ["--demo", "serve", "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env, start_new_session=True)
        line = first_line(server)
        if line is not None:
            return server, line
        print(f"the server ended at once without a word (status {server.returncode}): starting it once more")
    fail("the server ended at once without a word twice")


def collect(bus, wanted, what):
    """Frames until wanted(frames) holds, or fails after PATIENCE seconds saying what it waited for."""
    frames = []
    deadline = time.monotonic() + PATIENCE
    while not wanted(frames):
        if time.monotonic() > deadline:
            fail(f"waited {PATIENCE} s for {what}; got {[(hex(f.arbitration_id), f.data.hex()) for f in frames]}")
        message = bus.recv(timeout=0.5)
        if message is not None:
            frames.append(message)
    return frames


def answers(frames):
    return {(f.data[0], f.data[4] << 8 | f.data[5]) for f in frames if f.arbitration_id == 0x7D1}


def main():
    program = sys.argv[1:]
    state = tempfile.mkdtemp(prefix="tavrin-serve-")
    env = dict(os.environ, XDG_STATE_HOME=state)
    server, line = start(program, env)
    if not line.startswith("serving mirelo0 at 127.0.0.1:"):
        fail(f"first line: {line!r}", server)
    port = int(line.split("127.0.0.1:")[1].split()[0])

    first = can.Bus(interface="socketcand", host="127.0.0.1", port=port, channel="mirelo0")
    second = can.Bus(interface="socketcand", host="127.0.0.1", port=port, channel="mirelo0")
    first.send(can.Message(arbitration_id=0x7D0, data=DISCOVERY, is_extended_id=False))
    complete = lambda frames: answers(frames) >= DEMO_MODULES
    seen_first = collect(first, complete, "the six demo modules' answers at the first client")
    seen_second = collect(second, complete, "the six demo modules' answers at the second client")
    if answers(seen_first) != DEMO_MODULES or answers(seen_second) != DEMO_MODULES:
        fail(f"answers: first {answers(seen_first)}, second {answers(seen_second)}, wanted {DEMO_MODULES}", server)
    requests = [bytes(f.data) for f in seen_second if f.arbitration_id == 0x7D0]
    if requests != [DISCOVERY]:
        fail(f"the second client saw the request as {requests}", server)
    if any(f.arbitration_id == 0x7D0 for f in seen_first):
        fail("the request came back to the client that sent it", server)

    second.send(can.Message(arbitration_id=0x123, data=FROM_SECOND, is_extended_id=False))
    got = collect(first, lambda frames: any(f.arbitration_id == 0x123 for f in frames), "0x123 from the second")
    data = [bytes(f.data) for f in got if f.arbitration_id == 0x123]
    if data != [FROM_SECOND]:
        fail(f"0x123 reached the first client as {data}", server)
    first.shutdown()
    second.shutdown()

    if os.name == "posix" and program[0].endswith("tavrin-cli"):
        server.send_signal(signal.SIGINT)
        try:
            out, err = server.communicate(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            fail(f"the server did not end within {PATIENCE} s of Ctrl-C", server)
        out, err = out.decode(), err.decode()
        if server.returncode != 0 or "2 clients served, 0 frames refused" not in out:
            fail(f"after Ctrl-C: status {server.returncode}\n{out}{err}")
        if " 2 from clients to the bus," not in out:
            fail(f"the summary does not count the two frames sent:\n{out}")
    else:
        kill(server)
        server.communicate()
    print(f"python-can: two clients saw the {len(DEMO_MODULES)} demo modules and each other's frames")


main()
