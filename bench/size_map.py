#!/usr/bin/env python3
"""size_map.py MAP [COUNT]: the biggest contributors to a program's code and
data in a GNU ld map, by library and by object file, with the first reference
that pulled each library member in."""
import collections
import re
import sys

SECTIONS = (".text", ".rdata", ".data", ".pdata", ".xdata", ".eh_frame", ".gcc_except_table")
# " .text  0xADDRESS  0xSIZE  FILE", or the name alone with the rest on the next line.
ONE_LINE = re.compile(r"^ (\.\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
NAME_ONLY = re.compile(r"^ (\.\S+)\s*$")
CONTINUED = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def short(path):
    """lib.a(member.o) or file.o, without folders."""
    match = re.match(r"(.*?)(\((.*)\))?$", path.strip())
    name = match.group(1).split("/")[-1]
    return name + (f"({match.group(3)})" if match.group(3) else "")


def contributions(lines):
    sizes = collections.Counter()
    in_map = False
    pending = None
    for line in lines:
        if line.startswith("Linker script and memory map"):
            in_map = True
            continue
        if not in_map:
            continue
        if match := ONE_LINE.match(line):
            section, address, size, path = match.groups()
        elif (match := CONTINUED.match(line)) and pending:
            section, (address, size, path) = pending, match.groups()
        else:
            match = NAME_ONLY.match(line)
            pending = match.group(1) if match else None
            continue
        pending = None
        if int(address, 16) and section.startswith(SECTIONS):
            sizes[short(path)] += int(size, 16)
    return sizes


def first_references(lines):
    """member -> the file and symbol that first needed it."""
    references = {}
    member = None
    for line in lines:
        if line.startswith("Memory Configuration") or line.startswith("Discarded input"):
            break
        if line and not line[0].isspace() and "(" in line:
            member = short(line.split()[0])
        elif member and line.strip():
            references[member] = " ".join(short(part) if i == 0 else part
                                          for i, part in enumerate(line.split(None, 1)))
            member = None
    return references


def main():
    lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 25
    sizes = contributions(lines)
    references = first_references(lines)
    libraries = collections.Counter()
    for name, size in sizes.items():
        libraries[name.split("(")[0]] += size
    print(f"{sum(sizes.values()):8d}  code and data in all")
    print("by library:")
    for name, size in libraries.most_common(12):
        print(f"{size:8d}  {name}")
    print("by object file (and what first needed it):")
    for name, size in sizes.most_common(count):
        reason = references.get(name)
        print(f"{size:8d}  {name}" + (f"  <- {reason}" if reason else ""))


main()
