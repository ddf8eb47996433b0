#!/usr/bin/env python3
"""release_contents.py DIST: the release in DIST as a user gets it.

The files and their checksums; each archive's entries, dates and modes; the
winget and Scoop manifests (package_manifests_check.py); the manual page in
the Linux archive against the tool beside it (manual_page_test.py); the
version of every artefact against the project's VERSION in CMakeLists.txt;
the Windows programs' PE headers, imports and version information (read with
the MinGW tools); the Linux tool's libraries and glibc versions; both
console tools' --version and the README's example, by running them (the
Windows one under Wine, the i686 one cannot run here); no path, host name or
user name of the machine that built them. Prints every failure; exits 1 if
there was one.
"""
import getpass
import gzip
import io
import os
import re
import socket
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tools"))
import package_manifests  # noqa: E402

PROGRAM_LIMIT = 128 * 1024
# DLLs of every Windows from 7 on (COMCTL32 in its version 6, by the manifest).
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "comctl32.dll", "advapi32.dll",
               "msvcrt.dll"}
# The libraries of glibc itself; the C++ runtime is linked in.
GLIBC_LIBRARIES = {"libc.so.6", "libm.so.6", "ld-linux-x86-64.so.2"}
GLIBC_BASELINE = (2, 36)  # Debian 12
# IMAGE_DLLCHARACTERISTICS_*
HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT = 0x20, 0x40, 0x100
GUI, CONSOLE = 2, 3

failures: list[str] = []


def check(condition: bool, message: str) -> bool:
    if not condition:
        failures.append(message)
    return condition


def run(*command: str, env: dict | None = None) -> str:
    return subprocess.run(command, check=True, capture_output=True, text=True,
                          env=env).stdout


def project_version() -> str:
    cmake = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(Quantilo VERSION (\d+\.\d+\.\d+)", cmake).group(1)


def commit_time() -> int:
    return int(run("git", "-C", str(SOURCE), "log", "-1", "--format=%ct"))


def check_sums(dist: Path, archives: list[str]) -> None:
    listed = [line.split("  ", 1)[1] for line in (dist / "SHA256SUMS").read_text().splitlines()]
    check(listed == sorted(archives), f"SHA256SUMS lists {listed}, not {sorted(archives)}")
    verified = subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=dist,
                              capture_output=True, text=True)
    check(verified.returncode == 0, f"sha256sum --check: {verified.stdout}{verified.stderr}")


def read_zip(archive: Path, date: int) -> dict[str, bytes]:
    """The entries of a zip, after checking their order, dates and modes."""
    # A zip entry's time holds seconds in steps of two.
    *day_and_time, seconds = time.gmtime(date)[:6]
    expected_time = (*day_and_time, seconds - seconds % 2)
    with zipfile.ZipFile(archive) as packed:
        entries = packed.infolist()
        names = [entry.filename for entry in entries]
        check(names == ["Quantilo.exe", "README.txt", "quantilo-cli.exe"],
              f"{archive.name}: entries {names}")
        for entry in entries:
            mode = entry.external_attr >> 16
            check(entry.date_time == expected_time,
                  f"{archive.name}: {entry.filename} dated {entry.date_time}, not the commit's"
                  f" {expected_time}")
            check(mode == (0o100755 if entry.filename.endswith(".exe") else 0o100644),
                  f"{archive.name}: {entry.filename} has mode {mode:o}")
        return {entry.filename: packed.read(entry) for entry in entries}


def read_tar_gz(archive: Path, date: int) -> dict[str, bytes]:
    """The files of a tar.gz, after checking its folder, dates, owners and modes."""
    raw = archive.read_bytes()
    header_time = int.from_bytes(raw[4:8], "little")
    check(header_time == date, f"{archive.name}: gzip header dated {header_time}, not {date}")
    check(raw[3] & 0x08 == 0, f"{archive.name}: gzip header holds a file name")
    folder = archive.name.removesuffix(".tar.gz")
    files = {}
    with tarfile.open(fileobj=io.BytesIO(gzip.decompress(raw))) as packed:
        members = packed.getmembers()
        names = [member.name for member in members]
        check(names == [folder, f"{folder}/README.txt", f"{folder}/quantilo-cli",
                         f"{folder}/quantilo-cli.1"],
              f"{archive.name}: entries {names}")
        for member in members:
            owner = (member.uid, member.gid, member.uname, member.gname)
            check(owner == (0, 0, "", ""), f"{archive.name}: {member.name} owned by {owner}")
            check(member.mtime == date,
                  f"{archive.name}: {member.name} dated {member.mtime}, not {date}")
            programs = (folder, f"{folder}/quantilo-cli")
            check(member.mode == (0o755 if member.name in programs else 0o644),
                  f"{archive.name}: {member.name} has mode {member.mode:o}")
            if member.isfile():
                files[Path(member.name).name] = packed.extractfile(member).read()
    return files


def check_pe(label: str, path: Path, tools: str, subsystem: int, version: str) -> None:
    """A Windows program as shipped: PE header, imports, version information."""
    dump = run(f"{tools}-objdump", "-p", str(path))
    field = lambda name: re.search(rf"^{name}\s+(\S+)", dump, re.M).group(1)
    pe_format = "pei-x86-64" if tools.startswith("x86_64") else "pei-i386"
    check(f"file format {pe_format}" in dump, f"{label}: not {pe_format}")
    check(int(field("Subsystem"), 16) == subsystem, f"{label}: subsystem {field('Subsystem')}")
    stamp = re.search(r"^Time/Date\s+(.*)$", dump, re.M).group(1)
    check(stamp == "Thu Jan  1 00:00:00 1970", f"{label}: PE header time stamp {stamp}")
    resource_stamps = set(re.findall(r"Table: Char: \d+, Time: (\w+)", dump))
    check(resource_stamps == {"00000000"}, f"{label}: resource time stamps {resource_stamps}")
    check("symbols stripped" in dump and "line numbers stripped" in dump,
          f"{label}: not stripped")
    sections = run(f"{tools}-objdump", "-h", str(path))
    check(".debug" not in sections, f"{label}: debugging sections")
    # Address-space randomisation needs the relocations.
    check("relocations stripped" not in dump and ".reloc" in sections,
          f"{label}: no relocations")
    wanted = NX_COMPAT | DYNAMIC_BASE | (HIGH_ENTROPY_VA if pe_format == "pei-x86-64" else 0)
    flags = int(field("DllCharacteristics"), 16)
    check(flags & wanted == wanted, f"{label}: DllCharacteristics {flags:#x} lacks {wanted:#x}")
    dlls = set(re.findall(r"DLL Name: (\S+)", dump))
    check({dll.lower() for dll in dlls} <= SYSTEM_DLLS,
          f"{label}: imports {sorted(dll for dll in dlls if dll.lower() not in SYSTEM_DLLS)}")

    resources = run(f"{tools}-windres", "-i", str(path), "-O", "rc")
    numbers = ", ".join(version.split(".")) + ", 0"
    for key in ("FILEVERSION", "PRODUCTVERSION"):
        found = re.search(rf"^ {key} (.*)$", resources, re.M)
        check(found is not None and found.group(1) == numbers,
              f"{label}: {key} {found and found.group(1)}, not {numbers}")
    values = dict(re.findall(r'VALUE "(\w+)", "([^"]*)"', resources))
    for key, expected in (("FileVersion", f"{version}.0"), ("ProductVersion", f"{version}.0"),
                          ("ProductName", "Quantilo"), ("OriginalFilename", path.name)):
        check(values.get(key) == expected, f"{label}: {key} {values.get(key)!r}, not {expected!r}")
    if subsystem == GUI:
        identity = re.search(r'assemblyIdentity type=""win32"" name=""Quantilo"" '
                             r'version=""([\d.]+)""', resources)
        check(identity is not None and identity.group(1) == f"{version}.0",
              f"{label}: manifest version {identity and identity.group(1)}")


def check_linux_tool(path: Path) -> None:
    dynamic = run("objdump", "-p", str(path))
    libraries = set(re.findall(r"NEEDED\s+(\S+)", dynamic))
    if not check(libraries and libraries <= GLIBC_LIBRARIES,
                 f"linux quantilo-cli: needs {sorted(libraries)}, not glibc's libraries alone"):
        return
    versions = {tuple(map(int, found.split(".")))
                for found in re.findall(r"GLIBC_(\d+(?:\.\d+)+)", run("objdump", "-T", str(path)))}
    check(max(versions, default=(0,)) <= GLIBC_BASELINE,
          f"linux quantilo-cli: needs glibc {max(versions)}")
    sections = run("readelf", "-S", "--wide", str(path))
    check(".symtab" not in sections and ".debug" not in sections, "linux quantilo-cli: not stripped")


def check_tool_runs(label: str, command: list[str], version: str, readme: str,
                    env: dict) -> None:
    """--version, and the README's example as the tool prints it."""
    lines = run(*command, "--version", env=env).replace("\r\n", "\n").splitlines()
    expected = f"quantilo-cli (Quantilo) {version}"
    check(lines[:1] == [expected], f"{label}: --version says {lines[:1]}, not {expected!r}")
    example = re.search(r"^    \S+ quantilo-cli (bytes \S+)\n((?:    .*\n)+)",
                        readme.replace("\r\n", "\n"), re.M)
    if check(example is not None, f"{label}: README.txt has no example"):
        shown = [line.strip() for line in example.group(2).splitlines()]
        printed = [line.strip() for line in
                   run(*command, *example.group(1).split(), env=env).splitlines()]
        check(printed == shown, f"{label}: README.txt shows {shown}, the tool prints {printed}")


def check_locale(path: Path) -> None:
    # A static glibc build would print 1.50 here: it finds no locale.
    env = dict(os.environ, LC_ALL="de_DE.UTF-8")
    kib = run(str(path), "bytes", "1536", env=env).splitlines()[1].split()
    check(kib == ["KiB", "1,50"], f"linux quantilo-cli under de_DE.UTF-8 prints {kib}")


def check_manual_page(tool: Path, page: bytes, version: str, date: int) -> None:
    """The page as shipped, against the tool shipped beside it
    (manual_page_test.py); its version and the commit's date."""
    path = tool.with_name("quantilo-cli.1")
    path.write_bytes(page)
    test = subprocess.run([sys.executable, str(SOURCE / "tests/manual_page_test.py"), str(tool),
                           str(path)], capture_output=True, text=True)
    check(test.returncode == 0, f"linux quantilo-cli.1:\n{test.stdout}{test.stderr}")
    title = re.search(rb'^\.TH QUANTILO-CLI 1 (\S+) "Quantilo ([^"]+)"', page, re.M)
    day = time.strftime("%Y-%m-%d", time.gmtime(date)).encode()
    check(title is not None and title.groups() == (day, version.encode()),
          f"linux quantilo-cli.1: dated and versioned {title and title.groups()}, not "
          f"{day.decode()} and {version}")


def check_readme(label: str, text: bytes, version: str, windows: bool) -> str:
    readme = text.decode("utf-8")
    check(readme.splitlines()[0].endswith(f" {version}"),
          f"{label}: README.txt begins {readme.splitlines()[0]!r}")
    lone_lf = re.search(r"(?<!\r)\n", readme) is not None
    check(lone_lf != windows, f"{label}: README.txt lines end in {'LF' if lone_lf else 'CR LF'}")
    return readme


def check_machine_names(label: str, files: dict[str, bytes]) -> None:
    # Shorter names occur by chance in machine code.
    names = [name for name in (str(SOURCE), socket.gethostname(), getpass.getuser())
             if len(name) >= 4]
    for file, data in files.items():
        for name in names:
            check(name.encode() not in data, f"{label}: {file} holds {name!r}")


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    dist = Path(sys.argv[1])
    version, date = project_version(), commit_time()
    archives = [f"quantilo-{version}-{platform}" for platform in ("win64.zip", "win32.zip",
                                                                  "linux-x86_64.tar.gz")]
    manifests = [*package_manifests.winget_file_names().values(), package_manifests.SCOOP_MANIFEST]
    present = sorted(path.name for path in dist.iterdir())
    check(present == sorted(archives + ["SHA256SUMS"] + manifests), f"dist holds {present}")
    if failures:
        print("\n".join(f"FAIL: {failure}" for failure in failures))
        return 1
    check_sums(dist, archives)

    with tempfile.TemporaryDirectory() as scratch:
        unpacked = Path(scratch)
        for archive, platform, tools in ((archives[0], "win64", "x86_64-w64-mingw32"),
                                         (archives[1], "win32", "i686-w64-mingw32")):
            files = read_zip(dist / archive, date)
            check_machine_names(platform, files)
            folder = unpacked / platform
            folder.mkdir()
            for name, data in files.items():
                (folder / name).write_bytes(data)
            readme = check_readme(platform, files.get("README.txt", b""), version, True)
            program, tool = folder / "Quantilo.exe", folder / "quantilo-cli.exe"
            check(len(files.get("Quantilo.exe", b"")) < PROGRAM_LIMIT,
                  f"{platform}: Quantilo.exe has {len(files.get('Quantilo.exe', b''))} bytes")
            check_pe(f"{platform} Quantilo.exe", program, tools, GUI, version)
            check_pe(f"{platform} quantilo-cli.exe", tool, tools, CONSOLE, version)
            if platform == "win64":
                prefix = unpacked / "wineprefix"
                subprocess.run([SOURCE / "tools/wine-prefix", "start", prefix], check=True)
                try:
                    check_tool_runs("win64 quantilo-cli.exe", [str(SOURCE / "tools/wine-run"),
                                    str(tool)], version, readme,
                                    dict(os.environ, WINEPREFIX=str(prefix), LANG="en_US.UTF-8"))
                finally:
                    subprocess.run([SOURCE / "tools/wine-prefix", "stop", prefix], check=True)

        files = read_tar_gz(dist / archives[2], date)
        check_machine_names("linux", files)
        tool = unpacked / "quantilo-cli"
        tool.write_bytes(files.get("quantilo-cli", b""))
        tool.chmod(0o755)
        readme = check_readme("linux", files.get("README.txt", b""), version, False)
        check_linux_tool(tool)
        check_manual_page(tool, files.get("quantilo-cli.1", b""), version, date)
        check_tool_runs("linux quantilo-cli", [str(tool)], version, readme,
                        dict(os.environ, LC_ALL="C.UTF-8"))
        check_locale(tool)

    manifest_check = subprocess.run([sys.executable,
                                     str(SOURCE / "tests/release/package_manifests_check.py"),
                                     str(dist)], capture_output=True, text=True)
    print(manifest_check.stdout, end="")
    check(manifest_check.returncode == 0, "package_manifests_check.py: the manifests fail")

    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"release {version} in {dist}: {'FAILED' if failures else 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
