#!/usr/bin/env python3
"""release_msi.py ZIP VERSION ARCH MSI: the per-user Windows Installer
package of ARCH (win64, win32) holding the entries of the release zip ZIP,
byte for byte, as version VERSION; the same bytes wherever and whenever it
is made.

wixl (resources/installer/Quantilo.wxs) builds it; msibuild then sets what
wixl cannot say: the Startup shortcut's show command (7, minimised without
activation), the conditions of start at sign-in, and an upgrade of the same
version (the other architecture's package). The cabinet's files are dated by SOURCE_DATE_EPOCH (from the
environment: the time of the commit) in UTC. Last, the summary information
gets the package code of installer_codes.py and that date in place of
wixl's random code and the clock.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import installer_codes  # noqa: E402

SOURCE = Path(__file__).resolve().parents[1]
WIXL_ARCH = {"win64": "x64", "win32": "x86"}
COMPONENTS = ("ProgramsFolder", "Files", "StartMenu", "StartAtSignIn", "SignInLeftOut")

# Start at sign-in unless STARTATSIGNIN=0; unset, as the installed version
# was told (SIGNINCHOICE, read from the value each choice writes).
START_AT_SIGN_IN = 'STARTATSIGNIN<>"0" AND (STARTATSIGNIN OR SIGNINCHOICE<>"0")'
SW_SHOWMINNOACTIVE = 7
UPGRADE_ALL_UP_TO_THIS = 0x1 | 0x200  # msidbUpgradeAttributes MigrateFeatures, VersionMaxInclusive

# The summary information's property set (MS-OLEPS) in the compound file.
SUMMARY_STREAM = "\x05SummaryInformation"
PID_REVNUMBER, VT_LPSTR, VT_FILETIME = 9, 0x1E, 0x40
FILETIME_EPOCH = 11644473600  # seconds from 1601-01-01 to 1970-01-01


def tables_fixes(upgrade: str) -> list[str]:
    return [
        f"UPDATE Shortcut SET ShowCmd = {SW_SHOWMINNOACTIVE} WHERE Shortcut = 'StartupShortcut'",
        f"UPDATE Component SET Condition = '{START_AT_SIGN_IN}' WHERE Component = 'StartAtSignIn'",
        f"UPDATE Component SET Condition = 'NOT ({START_AT_SIGN_IN})' WHERE Component = 'SignInLeftOut'",
        "UPDATE Property SET Value = 'STARTATSIGNIN;SIGNINCHOICE;WIX_DOWNGRADE_DETECTED;"
        "WIX_UPGRADE_DETECTED' WHERE Property = 'SecureCustomProperties'",
        # Attributes belong to the Upgrade table's key: the row is made anew.
        "DELETE FROM Upgrade WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'",
        "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty) VALUES "
        f"('{upgrade}', '{{version}}', {UPGRADE_ALL_UP_TO_THIS}, 'WIX_UPGRADE_DETECTED')",
    ]


class CompoundFile:
    """Just enough of a compound file (MS-CFB) to rewrite a small stream in place."""

    def __init__(self, data: bytearray):
        self.data = data
        assert data[:8] == bytes.fromhex("d0cf11e0a1b11ae1"), "not a compound file"
        self.sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_sector = 1 << struct.unpack_from("<H", data, 0x20)[0]
        fat_sectors, first_directory = struct.unpack_from("<II", data, 0x2C)
        self.mini_cutoff, first_mini_fat = struct.unpack_from("<II", data, 0x38)
        assert struct.unpack_from("<I", data, 0x48)[0] == 0, "FAT beyond the header's DIFAT"
        difat = struct.unpack_from("<109I", data, 0x4C)[:fat_sectors]
        self.fat = [entry for s in difat for entry in struct.unpack_from(
            f"<{self.sector // 4}I", data, self.offset(s))]
        self.mini_fat = [entry for s in self.chain(first_mini_fat) for entry in struct.unpack_from(
            f"<{self.sector // 4}I", data, self.offset(s))]
        self.directory = [self.offset(s) + i for s in self.chain(first_directory)
                          for i in range(0, self.sector, 128)]
        self.mini_stream = self.chain(struct.unpack_from("<I", data, self.directory[0] + 0x74)[0])

    def offset(self, sector: int) -> int:
        return (sector + 1) * self.sector

    def chain(self, start: int, table: list[int] | None = None) -> list[int]:
        table = self.fat if table is None else table
        sectors = []
        while start < 0xFFFFFFFA:
            sectors.append(start)
            start = table[start]
        return sectors

    def stream_spans(self, name: str) -> list[tuple[int, int]]:
        """The (offset, length) pieces of the file that hold a stream, in order."""
        for entry in self.directory:
            length = struct.unpack_from("<H", self.data, entry + 0x40)[0]
            if length < 2 or self.data[entry:entry + length - 2].decode("utf-16-le") != name:
                continue
            start, size = struct.unpack_from("<IQ", self.data, entry + 0x74)
            assert size < self.mini_cutoff, f"{name}: not in the mini stream"
            spans = []
            for mini in self.chain(start, self.mini_fat):
                position = mini * self.mini_sector
                host = self.mini_stream[position // self.sector]
                spans.append((self.offset(host) + position % self.sector, self.mini_sector))
            spans[-1] = (spans[-1][0], size - self.mini_sector * (len(spans) - 1))
            return spans
        raise KeyError(name)

    def read(self, name: str) -> bytearray:
        return bytearray(b"".join(self.data[o:o + n] for o, n in self.stream_spans(name)))

    def write(self, name: str, stream: bytes) -> None:
        spans = self.stream_spans(name)
        assert len(stream) == sum(n for _, n in spans), f"{name}: size changed"
        position = 0
        for offset, length in spans:
            self.data[offset:offset + length] = stream[position:position + length]
            position += length


def set_summary(stream: bytearray, package_code: str, date: int) -> None:
    """The package code and every date of a summary information property set."""
    section = struct.unpack_from("<I", stream, 44)[0]
    count = struct.unpack_from("<I", stream, section + 4)[0]
    filetime = (date + FILETIME_EPOCH) * 10_000_000
    found = set()
    for index in range(count):
        pid, where = struct.unpack_from("<II", stream, section + 8 + 8 * index)
        value = section + where
        kind = struct.unpack_from("<I", stream, value)[0]
        if kind == VT_FILETIME:
            struct.pack_into("<Q", stream, value + 4, filetime)
            found.add("date")
        elif pid == PID_REVNUMBER:
            assert kind == VT_LPSTR
            code = package_code.encode("ascii") + b"\0"
            assert struct.unpack_from("<I", stream, value + 4)[0] == len(code)
            stream[value + 8:value + 8 + len(code)] = code
            found.add("code")
    assert found == {"date", "code"}, f"summary information holds only {found}"


def build(archive: Path, version: str, arch: str, msi: Path, date: int) -> None:
    upgrade = installer_codes.upgrade_code(arch)
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        files = work / "files"
        with zipfile.ZipFile(archive) as packed:
            names = sorted(packed.namelist())
            assert names == ["Quantilo.exe", "README.txt", "quantilo-cli.exe"], names
            packed.extractall(files)
        # The cabinet dates each file by its time, in the local time zone.
        for name in names:
            os.utime(files / name, (date, date))
        shutil.copy(SOURCE / "resources/Quantilo.ico", work / "Quantilo.ico")
        defines = {
            "Version": version, "Arch": arch, "Publisher": installer_codes.PUBLISHER,
            "ProductCode": installer_codes.product_code(version, arch), "UpgradeCode": upgrade,
            "Win64": "yes" if arch == "win64" else "no", "Files": "files", "Icon": "Quantilo.ico",
            **{f"{c}Guid": installer_codes.component_code(arch, c) for c in COMPONENTS},
        }
        built = work / "package.msi"
        # wixl finds sources only by paths relative to where it runs.
        subprocess.run(["wixl", "-a", WIXL_ARCH[arch], "-o", built.name,
                        *(a for k, v in defines.items() for a in ("-D", f"{k}={v}")),
                        str(SOURCE / "resources/installer/Quantilo.wxs")], cwd=work, check=True,
                       env=dict(os.environ, TZ="UTC"))
        fixes = [q.replace("{version}", version) for q in tables_fixes(upgrade)]
        subprocess.run(["msibuild", str(built), *(a for q in fixes for a in ("-q", q))], check=True)
        package = CompoundFile(bytearray(built.read_bytes()))
        summary = package.read(SUMMARY_STREAM)
        set_summary(summary, installer_codes.package_code(version, arch, date), date)
        package.write(SUMMARY_STREAM, summary)
        msi.write_bytes(package.data)


def main() -> int:
    if len(sys.argv) != 5 or sys.argv[3] not in WIXL_ARCH:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    archive, version, arch, msi = Path(sys.argv[1]), sys.argv[2], sys.argv[3], Path(sys.argv[4])
    build(archive, version, arch, msi, int(os.environ["SOURCE_DATE_EPOCH"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
