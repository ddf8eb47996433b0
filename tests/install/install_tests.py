#!/usr/bin/env python3
"""install_tests.py DIST PROBE ARCH: the release's Windows Installer package
of ARCH (win64, win32) installed as a user installs it, with Wine's msiexec
in the prefix of WINEPREFIX (a fresh one, on a virtual desktop: see
run_install_tests.sh).

win64, in full: no elevation asked; the installed files the zip's, byte for
byte; the Start-menu and Startup shortcuts plain (not advertised) links to
the installed program, the Startup one minimised (show command 7); the Apps
entry; the program started through each shortcut (PROBE: window shown, or
hidden with its icon in the notification area); a repair putting back a
deleted file; an upgrade to a higher version (this package's programs with
another README.txt, made as a higher patch level by tools/release_msi.py: one
entry, the new files, start at sign-in as it was) and a lower version
refused; after each uninstall the prefix's files and the user's registry as
before the install; STARTATSIGNIN=0 leaving the Startup shortcut out, also
through an upgrade, and STARTATSIGNIN=1 on a later upgrade putting it back. win32: install,
files, the program started from the Start menu, uninstall. Prints each
check; exits 1 if one failed.
"""
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tools"))
import installer_codes  # noqa: E402

WINE = "/usr/lib/wine/wine64"
UNINSTALL_KEY = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall"
PRODUCTS_KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Installer\Products"
# Shell Link (MS-SHLLINK): header fields and flags.
HAS_ID_LIST, HAS_LINK_INFO, HAS_DARWIN_ID = 0x1, 0x2, 0x1000
DARWIN_BLOCK = 0xA0000006
SW_SHOWNORMAL, SW_SHOWMINNOACTIVE = 1, 7
# Where Wine keeps what it writes of its own at every program start and
# installer run: the prefix's registry files sit outside drive_c; these are
# the per-run traces under it.
WINE_OWN = re.compile(r"^drive_c/windows/(temp|Installer/\{[0-9A-F-]+\}\.tmp)(/|$)|"
                      r"^drive_c/users/[^/]+/(Temp|AppData/Local/Temp)(/|$)", re.I)

# Folders every Windows has: Wine's msiexec makes the installer's own when it
# first installs, and removes an empty Startup folder with the last shortcut
# in it (Windows keeps a folder that was there). Empty or gone, they are no
# trace of the package.
WINDOWS_FOLDERS = re.compile(r"^drive_c/(windows/Installer|users/[^/]+/AppData/Roaming/Microsoft/Installer|"
                             r"users/[^/]+/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/StartUp)$")

# What Wine's own programs change in the registry as they run (the devices
# and displays of the machine's Hardware and System keys), and the empty
# keys an installer leaves as it leaves them on Windows, are no trace of the
# package: its values, and keys named after it or its codes, are.
WINE_STATE = re.compile(r"^HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters\\|"
                        r"^HKEY_LOCAL_MACHINE\\(Hardware|System)\\")

failures: list[str] = []


def check(condition: bool, message: str) -> bool:
    print(f"{'PASSED' if condition else 'FAILED'}: {message}", flush=True)
    if not condition:
        failures.append(message)
    return condition


class Prefix:
    def __init__(self, root: Path):
        self.root = root
        self.user = next(p for p in (root / "drive_c/users").iterdir()
                         if p.name not in ("Public", "public") and not p.is_symlink())
        self.programs = self.user / "AppData/Local/Programs/Quantilo"
        menu = self.user / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
        self.start_menu_link = menu / "Quantilo.lnk"
        self.startup_link = menu / "StartUp/Quantilo.lnk"

    def windows_path(self, path: Path) -> str:
        return "C:\\" + str(path.relative_to(self.root / "drive_c")).replace("/", "\\")

    def msiexec(self, *args: str) -> tuple[int, str]:
        """msiexec's exit code (its low byte: 0 for success) and log."""
        with tempfile.TemporaryDirectory(dir=self.root / "drive_c") as scratch:
            log = Path(scratch) / "msiexec.log"
            done = subprocess.run([WINE, "msiexec", *args, "/qn", "/l*v", self.windows_path(log)],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
            raw = log.read_bytes() if log.exists() else b""
        text = raw.decode("utf-16") if raw[:2] == b"\xff\xfe" else raw.decode("latin-1")
        return done.returncode, text

    def files(self) -> dict[str, str]:
        """Every file and folder under drive_c but Wine's own traces, with its contents' hash."""
        listing = {}
        base = self.root / "drive_c"
        for folder, dirs, names in os.walk(base):
            for name in dirs + names:
                path = Path(folder) / name
                relative = str(path.relative_to(self.root))
                if WINE_OWN.search(relative):
                    continue
                if path.is_symlink() or path.is_dir():
                    listing[relative] = "folder"
                else:
                    listing[relative] = hashlib.sha256(path.read_bytes()).hexdigest()
        return listing

    def registry(self, hive: str) -> dict[str, dict[str, str]]:
        """A hive as regedit exports it: key: {value name: data}."""
        export = self.root / "drive_c/windows/temp/hive.reg"
        subprocess.run([WINE, "regedit", "/E", self.windows_path(export), hive],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        text = export.read_bytes().decode("utf-16").replace("\\\r\n  ", "")
        export.unlink()
        keys: dict[str, dict[str, str]] = {}
        current: dict[str, str] = {}
        for line in text.splitlines():
            if line.startswith("["):
                current = keys.setdefault(line[1:line.rindex("]")], {})
            elif "=" in line:
                name, _, data = line.partition("=")
                current[name] = data
        return keys

    def registries(self) -> dict[str, dict[str, str]]:
        """The user's registry and, since Wine's msiexec writes the Apps entry there, the machine's."""
        return {**self.registry("HKEY_CURRENT_USER"), **self.registry("HKEY_LOCAL_MACHINE")}

    def apps_entries(self) -> dict[str, dict[str, str]]:
        """The Apps entries named Quantilo: Windows keeps a per-user product's under the
        installer's user data, Wine also under the machine's Uninstall key."""
        return {key: values for key, values in self.registries().items()
                if re.search(r"\\CurrentVersion\\Uninstall\\[^\\]+$", key)
                and values.get('"DisplayName"') == '"Quantilo"'}


def package_traces(versions: list[str]) -> set[str]:
    """The names the packages' registry keys may carry, upper case: their codes, plain and packed."""
    codes = [installer_codes.upgrade_code(arch) for arch in installer_codes.ARCHITECTURES]
    codes += [installer_codes.product_code(version, arch) for version in versions
              for arch in installer_codes.ARCHITECTURES]
    return {"QUANTILO", *codes, *(packed_code(code) for code in codes)}


def packed_code(code: str) -> str:
    """A product code as Windows Installer's registry keys spell it."""
    parts = code.strip("{}").split("-")
    pairs = "".join(parts[3:])
    return parts[0][::-1] + parts[1][::-1] + parts[2][::-1] + "".join(
        pairs[i + 1] + pairs[i] for i in range(0, len(pairs), 2))


def read_link(path: Path) -> dict:
    """What a .lnk says: show command, advertised or not, its target's path."""
    data = path.read_bytes()
    flags, show = struct.unpack_from("<I", data, 0x14)[0], struct.unpack_from("<I", data, 0x3C)[0]
    position = 0x4C
    if flags & HAS_ID_LIST:
        position += 2 + struct.unpack_from("<H", data, position)[0]
    target = None
    if flags & HAS_LINK_INFO:
        local_path_offset = struct.unpack_from("<I", data, position + 0x10)[0]
        start = position + local_path_offset
        target = data[start:data.index(b"\0", start)].decode("latin-1")
    return {"show": show, "darwin": bool(flags & HAS_DARWIN_ID) or
            struct.pack("<I", DARWIN_BLOCK) in data, "target": target}


def zip_files(archive: Path) -> dict[str, bytes]:
    with zipfile.ZipFile(archive) as packed:
        return {name: packed.read(name) for name in packed.namelist()}


def compare_snapshots(label: str, prefix: Prefix, versions: list[str], before: tuple, after: tuple) -> None:
    files_before, registry_before = before
    files_after, registry_after = after
    changed = sorted(name for name in files_before.keys() | files_after.keys()
                     if files_before.get(name) != files_after.get(name)
                     and not (WINDOWS_FOLDERS.search(name) and not (prefix.root / name).exists()
                              or WINDOWS_FOLDERS.search(name) and not any((prefix.root / name).iterdir())))
    check(not changed, f"{label}: the prefix's files as before the install"
          + (f" (differ: {', '.join(changed[:12])})" if changed else ""))
    traces = package_traces(versions)
    keys = sorted(key for key in registry_before.keys() | registry_after.keys()
                  if not WINE_STATE.search(key) and (
                      (registry_before.get(key) or registry_after.get(key)) and
                      registry_before.get(key) != registry_after.get(key)
                      or (key in registry_before) != (key in registry_after)
                      and any(trace in key.upper() for trace in traces)))
    check(not keys, f"{label}: the registry as before the install"
          + (f" (differs in: {', '.join(keys[:12])})" if keys else ""))


def check_installed_files(label: str, prefix: Prefix, expected: dict[str, bytes]) -> None:
    present = sorted(p.name for p in prefix.programs.iterdir()) if prefix.programs.is_dir() else []
    check(present == sorted(expected), f"{label}: {prefix.programs.name} holds {present}")
    for name, data in expected.items():
        path = prefix.programs / name
        check(path.is_file() and path.read_bytes() == data, f"{label}: {name} byte for byte the zip's")


def check_link(label: str, prefix: Prefix, link: Path, show: int) -> None:
    if not check(link.is_file(), f"{label}: {link.name} in {link.parent.name}"):
        return
    found = read_link(link)
    program = prefix.windows_path(prefix.programs / "Quantilo.exe")
    check(not found["darwin"], f"{label}: a plain shortcut, not an advertised one")
    check((found["target"] or "").lower() == program.lower(),
          f"{label}: target {found['target']}, the installed program")
    check(found["show"] == show, f"{label}: show command {found['show']} (wanted {show})")


def probe(label: str, probe_exe: Path, prefix: Prefix, link: Path, how: str) -> None:
    try:
        result = subprocess.run([WINE, str(probe_exe), prefix.windows_path(link), how],
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    except subprocess.TimeoutExpired:
        check(False, f"{label}: started through {link.parent.name}\\{link.name}: the probe hung")
        return
    said = " ".join(result.stdout.split())
    check(result.returncode == 0, f"{label}: started through {link.parent.name}\\{link.name}, {said}")


def check_no_elevation(msi: Path) -> None:
    summary = subprocess.run(["msiinfo", "suminfo", str(msi)], capture_output=True, text=True,
                             check=True).stdout
    # The word count's bit 3: no elevated privileges needed.
    word_count = int(re.search(r"^Source: (\d+)", summary, re.M).group(1))
    check(word_count & 8 != 0, f"{msi.name}: summary word count {word_count} asks for no elevation")
    properties = subprocess.run(["msiinfo", "export", str(msi), "Property"], capture_output=True,
                                text=True, check=True).stdout
    names = {line.split("\t")[0] for line in properties.splitlines()}
    check(not names & {"ALLUSERS", "MSIINSTALLPERUSER"}, f"{msi.name}: no ALLUSERS: a per-user install")


def other_version(version: str, step: int) -> str:
    """A version step patch levels higher, or (step < 0) one lower."""
    major, minor, patch = map(int, version.split("."))
    if step > 0:
        return f"{major}.{minor}.{patch + step}"
    return f"{major}.{minor}.{patch - 1}" if patch else f"{major}.{minor - 1}.0" if minor else f"{major - 1}.0.0"


def other_package(dist: Path, arch: str, version: str, step: int, out: Path) -> tuple[str, dict]:
    """This package's programs with another README.txt, as another version."""
    other = other_version(version, step)
    files = zip_files(dist / f"quantilo-{version}-{arch}.zip")
    files["README.txt"] = files["README.txt"].replace(version.encode(), other.encode(), 1)
    with tempfile.TemporaryDirectory() as scratch:
        archive = Path(scratch) / f"quantilo-{other}-{arch}.zip"
        with zipfile.ZipFile(archive, "w") as packed:
            for name in sorted(files):
                packed.writestr(name, files[name])
        subprocess.run([sys.executable, str(SOURCE / "tools/release_msi.py"), str(archive), other, arch,
                        str(out)], check=True, env=dict(os.environ, SOURCE_DATE_EPOCH="315532800"))
    return other, files


def main() -> int:
    if len(sys.argv) != 4 or sys.argv[3] not in ("win64", "win32"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    dist, probe_exe, arch = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
    prefix = Prefix(Path(os.environ["WINEPREFIX"]))
    version = re.search(r"project\(Quantilo VERSION (\d+\.\d+\.\d+)",
                        (SOURCE / "CMakeLists.txt").read_text()).group(1)
    msi = dist / f"quantilo-{version}-{arch}.msi"
    expected = zip_files(dist / f"quantilo-{version}-{arch}.zip")
    product = installer_codes.product_code(version, arch)
    package = prefix.windows_path(prefix.root / "drive_c/quantilo.msi")
    (prefix.root / "drive_c/quantilo.msi").write_bytes(msi.read_bytes())
    newer_path = prefix.root / "drive_c/quantilo-newer.msi"
    older_path = prefix.root / "drive_c/quantilo-older.msi"
    newest_path = prefix.root / "drive_c/quantilo-newest.msi"
    if arch == "win64":
        newer_version, newer_files = other_package(dist, arch, version, 1, newer_path)
        newest_version, _ = other_package(dist, arch, version, 2, newest_path)
        older_version, _ = other_package(dist, arch, version, -1, older_path)
    before = (prefix.files(), prefix.registries())

    code, log = prefix.msiexec("/i", package)
    check(code == 0, f"{arch}: msiexec /i {msi.name} /qn exits with {code}")
    check_installed_files(arch, prefix, expected)
    check_link(f"{arch} Start menu", prefix, prefix.start_menu_link, SW_SHOWNORMAL)
    probe(arch, probe_exe, prefix, prefix.start_menu_link, "shown")
    if arch == "win32":
        code, _ = prefix.msiexec("/x", package)
        check(code == 0, f"{arch}: msiexec /x exits with {code}")
        compare_snapshots(f"{arch}: after the uninstall", prefix, [version], before,
                          (prefix.files(), prefix.registries()))
        return report()

    check_no_elevation(msi)
    check_link(f"{arch} Startup", prefix, prefix.startup_link, SW_SHOWMINNOACTIVE)
    probe(arch, probe_exe, prefix, prefix.startup_link, "hidden")
    entries = prefix.apps_entries()
    entry = entries.get(f"{UNINSTALL_KEY}\\{product}", {})
    for name, value in (("DisplayName", "Quantilo"), ("DisplayVersion", version),
                        ("Publisher", installer_codes.PUBLISHER)):
        check(entry.get(f'"{name}"') == f'"{value}"',
              f"{arch}: Apps entry {name} {entry.get(chr(34) + name + chr(34))}, not {value!r}")
    # Apps shows a Windows Installer product's icon from its registration.
    icon = prefix.registries().get(f"{PRODUCTS_KEY}\\{packed_code(product)}", {}).get('"ProductIcon"', '""')
    icon = icon.strip('"').replace("\\\\", "\\")
    icon_file = prefix.root / "drive_c" / icon[3:].replace("\\", "/")
    check(icon[:3].upper() == "C:\\" and icon_file.is_file() and
          icon_file.read_bytes() == (SOURCE / "resources/Quantilo.ico").read_bytes(),
          f"{arch}: Apps entry's icon {icon!r}, the program's")

    # A repair: what msiexec /fa sets (Wine's msiexec answers /f with 1 and does nothing).
    (prefix.programs / "quantilo-cli.exe").unlink()
    code, _ = prefix.msiexec("/i", package, "REINSTALL=ALL", "REINSTALLMODE=amus")
    repaired = prefix.programs / "quantilo-cli.exe"
    check(code == 0 and repaired.is_file() and repaired.read_bytes() == expected["quantilo-cli.exe"],
          f"{arch}: a repair (REINSTALLMODE=amus) puts back a deleted quantilo-cli.exe (exit code {code})")

    code, _ = prefix.msiexec("/i", prefix.windows_path(newer_path))
    check(code == 0, f"{arch}: upgrade to {newer_version} exits with {code}")
    entries = prefix.apps_entries()
    check(list(entries) == [f"{UNINSTALL_KEY}\\{installer_codes.product_code(newer_version, arch)}"],
          f"{arch}: one Apps entry after the upgrade, {newer_version}'s ({len(entries)} found)")
    check_installed_files(f"{arch} upgraded", prefix, newer_files)
    check(prefix.startup_link.is_file(), f"{arch}: start at sign-in kept on through the upgrade")
    code, log = prefix.msiexec("/i", prefix.windows_path(older_path))
    # Wine logs no launch condition's message: the condition that failed, and its message in the package.
    conditions = subprocess.run(["msiinfo", "export", str(older_path), "LaunchCondition"], capture_output=True,
                                text=True, check=True).stdout
    check(code != 0 and re.search(r"WIX_DOWNGRADE_DETECTED = \{", log) is not None
          and "NOT WIX_DOWNGRADE_DETECTED\tA newer version of Quantilo is already installed." in conditions,
          f"{arch}: {older_version} refused over {newer_version}, saying a newer version is installed"
          f" (exit code {code})")
    check(list(prefix.apps_entries()) == list(entries), f"{arch}: {newer_version} still installed")
    code, _ = prefix.msiexec("/x", prefix.windows_path(newer_path))
    check(code == 0, f"{arch}: msiexec /x exits with {code}")
    versions = [version, newer_version, newest_version, older_version]
    compare_snapshots(f"{arch}: after the uninstall", prefix, versions, before, (prefix.files(), prefix.registries()))

    code, _ = prefix.msiexec("/i", package, "STARTATSIGNIN=0")
    check(code == 0 and prefix.start_menu_link.is_file() and not prefix.startup_link.exists(),
          f"{arch}: with STARTATSIGNIN=0 a Start-menu shortcut and no Startup one (exit code {code})")
    code, _ = prefix.msiexec("/i", prefix.windows_path(newer_path))
    check(code == 0 and prefix.start_menu_link.is_file() and not prefix.startup_link.exists(),
          f"{arch}: start at sign-in kept off through the upgrade (exit code {code})")
    code, _ = prefix.msiexec("/i", prefix.windows_path(newest_path), "STARTATSIGNIN=1")
    check(code == 0 and prefix.startup_link.is_file(),
          f"{arch}: STARTATSIGNIN=1 on an upgrade to {newest_version} puts it back (exit code {code})")
    check_link(f"{arch} Startup after the upgrades", prefix, prefix.startup_link, SW_SHOWMINNOACTIVE)
    code, _ = prefix.msiexec("/x", prefix.windows_path(newest_path))
    check(code == 0, f"{arch}: msiexec /x exits with {code}")
    compare_snapshots(f"{arch}: after the second uninstall", prefix, versions, before, (prefix.files(), prefix.registries()))
    return report()


def report() -> int:
    print(f"install tests: {'FAILED' if failures else 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
