#!/usr/bin/env python3
"""manual_page_test.py TOOL PAGE: the manual page quantilo-cli.1 against the
tool it describes.

mandoc -T lint and man --warnings say nothing of it (both read on standard
error: man exits 0 even when groff warns); its sections are the ones a
manual page of a command has, in their order; the options it lists, and its
synopsis, are those of the tool's --help; its version is the tool's; each of
its examples prints what the page shows.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES", "SEE ALSO"]
failures: list[str] = []


def check(condition: bool, message: str) -> bool:
    if not condition:
        failures.append(message)
    return condition


def render(page: Path) -> str:
    """The page as man shows it, without the overstrikes of bold and italics."""
    shown = subprocess.run(["mandoc", "-T", "ascii", "-O", "width=200", str(page)], check=True,
                           capture_output=True, text=True).stdout
    return re.sub(r".\x08", "", shown)


def sections(text: str) -> dict[str, list[str]]:
    found, current = {}, None
    for line in text.splitlines()[1:-1]:
        if line and not line.startswith(" "):
            current = line.strip()
            found[current] = []
        elif current is not None:
            found[current].append(line)
    return found


def help_options(help_text: str) -> list[str]:
    # "      --decimal=C    decimal separator C"
    return re.findall(r"^ {2,}(-[-\w]+(?:=\w+)?) {2,}", help_text, re.M)


def page_options(lines: list[str]) -> list[str]:
    # Each option's tag stands at the section's indent, its text further in.
    return [line.split()[0] for line in lines if re.match(r" {7}-", line)]


def help_usages(help_text: str) -> list[str]:
    return [line.split(":", 1)[1].split() for line in help_text.splitlines()
            if re.match(r"\s*(Usage|or):\s", line)]


def check_lint(page: Path) -> None:
    lint = subprocess.run(["mandoc", "-T", "lint", str(page)], capture_output=True, text=True)
    check(lint.returncode == 0 and lint.stdout + lint.stderr == "",
          f"mandoc -T lint (exit {lint.returncode}):\n{lint.stdout}{lint.stderr}")
    environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANPAGER="cat", PAGER="cat")
    shown = subprocess.run(["man", "--warnings", "-l", str(page)], capture_output=True, text=True,
                           env=environment)
    check(shown.returncode == 0 and shown.stderr == "" and "quantilo-cli" in shown.stdout,
          f"man --warnings (exit {shown.returncode}):\n{shown.stderr}")


def check_examples(tool: Path, lines: list[str]) -> None:
    """Each "$ command" with the lines after it, up to a blank line or the
    next command: run by the shell with the tool first on PATH."""
    examples, current = [], None
    for line in lines:
        text = line.strip()
        if text.startswith("$ "):
            current = (text[2:], [])
            examples.append(current)
        elif text == "" or not line.startswith("       ") or current is None:
            current = None
        else:
            current[1].append(text.split())
    check(len(examples) >= 2, f"EXAMPLES shows {len(examples)} commands")
    with tempfile.TemporaryDirectory() as scratch:
        shutil.copy(tool, Path(scratch, "quantilo-cli"))
        environment = dict(os.environ, PATH=f"{scratch}:{os.environ['PATH']}", LC_ALL="C.UTF-8")
        for command, shown in examples:
            printed = subprocess.run(["sh", "-c", command], capture_output=True, text=True,
                                     env=environment).stdout
            printed = [line.split() for line in printed.splitlines()]
            check(printed == shown, f"EXAMPLES: {command} prints {printed}, the page shows {shown}")


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    tool, page = Path(sys.argv[1]).resolve(), Path(sys.argv[2])
    check_lint(page)
    text = render(page)
    found = sections(text)
    check(list(found) == SECTIONS, f"sections {list(found)}, not {SECTIONS}")

    help_text = subprocess.run([str(tool), "--help"], check=True, capture_output=True,
                               text=True).stdout
    from_help, from_page = help_options(help_text), page_options(found.get("OPTIONS", []))
    check(len(from_help) > 0, "--help lists no options")
    check(from_page == from_help, f"OPTIONS lists {from_page}, --help {from_help}")
    synopsis = [line.split() for line in found.get("SYNOPSIS", []) if line.strip()]
    check(synopsis == help_usages(help_text),
          f"SYNOPSIS {synopsis}, --help's usage {help_usages(help_text)}")

    version = subprocess.run([str(tool), "--version"], check=True, capture_output=True,
                             text=True).stdout.split()[2]
    footer = text.splitlines()[-1].split()
    check(footer[:2] == ["Quantilo", version], f"the page's footer {footer}, the tool {version}")
    check(re.fullmatch(r"\d{4}-\d{2}-\d{2}", footer[2]) is not None, f"the page dated {footer[2]}")
    check_examples(tool, found.get("EXAMPLES", []))

    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"manual page {page}: {'FAILED' if failures else 'ok'}; options {from_page}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
