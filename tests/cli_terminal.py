#!/usr/bin/env python3
"""The console tool on a terminal: cli_terminal.py CLI [ARG...]

Starts CLI --batch on a pseudo-terminal, types a line and waits for its
reply, then types one Ctrl-D and waits for the tool to end with status 0."""
import os
import select
import subprocess
import sys
import time

TIMEOUT = 20


def read_until(fd, wanted):
    seen = b""
    deadline = time.monotonic() + TIMEOUT
    while wanted not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return False, seen
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            return False, seen
        if not chunk:
            return False, seen
        seen += chunk
    return True, seen


def main():
    master, slave = os.openpty()
    tool = subprocess.Popen(sys.argv[1:] + ["--decimal=.", "--thousands=,", "--batch"],
                            stdin=slave, stdout=slave, stderr=slave)
    os.close(slave)
    failures = []
    os.write(master, b"kib\t1.5\n")
    got, seen = read_until(master, b"ok\t1,536\t1.5\t0.00\t0.00")
    if not got:
        failures.append("no reply to a typed line before its end of input: %r" % seen)
    os.write(master, b"\x04")
    try:
        status = tool.wait(TIMEOUT)
        if status != 0:
            failures.append("ended with status %d after one Ctrl-D" % status)
    except subprocess.TimeoutExpired:
        tool.kill()
        tool.wait()
        failures.append("one Ctrl-D did not end the input")
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
