"""What the table generators share: the header written to standard output, or,
given --check FILE, FILE compared with it, exiting with 1 and naming the
difference when they differ."""

import difflib
import sys


def write_or_check(text, made_from, found_right):
    """`made_from` names the generator's side of a difference; `found_right`
    is what a match says of FILE."""
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="utf-8") as f:
            stored = f.read()
        if stored != text:
            sys.stdout.writelines(difflib.unified_diff(stored.splitlines(True), text.splitlines(True),
                                                       sys.argv[2], made_from))
            sys.exit(1)
        print(f"{sys.argv[2]}: {found_right}")
    else:
        sys.stdout.write(text)
