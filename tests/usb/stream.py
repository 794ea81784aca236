"""The gadget's numbered stream as a reader got it, the one check of its completeness and order.

    stream.py FILE [--sent SENT] [--id ID] [--written-order]

FILE holds the reader's lines, tavrin-cli monitor's or candump -L's: "(SECONDS) BUS ID#DATA", ID 123 unless given.
Each frame of the stream carries its number in data bytes 0-3 and the same inverted in bytes 4-7, so a byte lost,
added or moved on the way shows. Prints one line, "WHOLE OUT_OF_ORDER DAMAGED SPAN LAST TIMES_OFF":

- WHOLE: frames whose eight bytes are as sent; the caller compares it with how many were sent.
- OUT_OF_ORDER: whole frames whose number is not above the one before (a frame lost counts as lost, not as
  putting every later one out of order).
- DAMAGED: frames of the identifier that are not whole.
- SPAN: seconds from the first whole frame to the last.
- LAST: the number of the last whole frame, -1 without one.
- TIMES_OFF: with SENT (the gadget's --sent log of the reports the host took), the frames whose time after the
  first is not their report's 32-bit adapter timestamp after the first's, to the microsecond; else 0.

With --written-order (candump's lines of frames a program wrote onto a virtual interface), the frames are taken in
the order of their times, not of the lines: the system stamps each as the writer hands it over, before a queue of
the CPU the writer runs on, and with two CPUs a frame written on one can pass one still queued on the other, so
candump may get them out of the order written. OUT_OF_ORDER then counts the writer's, and a seventh figure follows:
- OVERTAKING: lines whose frame the system handed to the reader before one written earlier (a time before the line
  above's).
"""
import argparse
import re


def frames(path, identifier):
    text = open(path, encoding="utf-8", errors="replace").read()
    return re.findall(r"^\((\d+)\.(\d{6})\) \S+ " + identifier + r"#([0-9A-F]*)\r?$", text, re.M)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--sent")
    parser.add_argument("--id", default="123")
    parser.add_argument("--written-order", action="store_true")
    args = parser.parse_args()
    whole, damaged = [], 0
    for seconds, micros, data in frames(args.file, args.id):
        if len(data) != 16 or int(data[8:], 16) != int(data[:8], 16) ^ 0xFFFFFFFF:
            damaged += 1
            continue
        whole.append((int(data[:8], 16), int(seconds) * 1000000 + int(micros)))
    overtaking = sum(1 for (_, a), (_, b) in zip(whole, whole[1:]) if b < a)
    if args.written_order:
        whole.sort(key=lambda frame: frame[1])  # stable: frames of the same microsecond keep their lines' order
    out_of_order = sum(1 for (a, _), (b, _) in zip(whole, whole[1:]) if b <= a)
    span = (whole[-1][1] - whole[0][1]) / 1e6 if whole else 0
    times_off = 0
    if args.sent and whole:
        stamps = {}
        for report in open(args.sent):
            b = report.split()
            if b[1:3] == ["01", "23"]:
                stamps[int("".join(b[3:7]), 16)] = int("".join(b[11:15]), 16)
        n0, t0 = whole[0]
        times_off = sum(1 for n, t in whole
                        if n not in stamps or n0 not in stamps or t - t0 != (stamps[n] - stamps[n0]) % 2**32)
    figures = [len(whole), out_of_order, damaged, f"{span:.1f}", whole[-1][0] if whole else -1, times_off]
    print(*figures, *([overtaking] if args.written_order else []))


main()
