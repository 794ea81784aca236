"""A second reader of the adapter's hidraw node that paces the gadget's numbered stream (tavrin-gadget --paced-by).

    pacer.py NODE FILE

Writes a line to FILE for each report of the stream (identifier 123) it reads from NODE, as it reads it. hidraw puts
every report into the queue of every reader at the same moment, so the stream, kept at most 32 frames ahead of this
reader, never overflows the 64 reports the kernel keeps for the program under test unless that program's own
reader falls 32 frames behind this one. Runs until it is ended or the node goes away.
"""
import os
import sys


def main():
    node = os.open(sys.argv[1], os.O_RDONLY)
    with open(sys.argv[2], "w", buffering=1) as out:
        while True:
            try:
                report = os.read(node, 64)
            except OSError:
                return
            if not report:
                return
            if len(report) >= 3 and report[1] == 0x01 and report[2] == 0x23:
                out.write(".\n")


main()
