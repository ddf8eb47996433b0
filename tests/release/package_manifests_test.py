#!/usr/bin/env python3
"""The manifests tools/package_manifests.py writes for a stand-in release (its
SHA256SUMS, and zips holding the programs' names), checked by
package_manifests_check.py; then the same manifests, each spoilt in one way a
real fault would spoil it, refused by the check for that reason.
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
GENERATOR = SOURCE / "tools/package_manifests.py"
CHECK = SOURCE / "tests/release/package_manifests_check.py"
RELEASES = "https://downloads.example.org/quantilo/releases"
COMMIT_TIME = "1765929600"  # 2025-12-17
sys.path.insert(0, str(SOURCE / "tools"))
import package_manifests  # noqa: E402

VERSION = package_manifests.project_version()
ID = package_manifests.PACKAGE_IDENTIFIER
INSTALLER, LOCALE, SCOOP = f"{ID}.installer.yaml", f"{ID}.locale.en-US.yaml", "quantilo.json"


def stand_in_release(dist: Path) -> None:
    """The zips hold the programs' names (their bytes are stand-ins); the MSIs
    and the Linux archive are only in SHA256SUMS."""
    sums = []
    for platform in ("win64", "win32"):
        archive = dist / f"quantilo-{VERSION}-{platform}.zip"
        with zipfile.ZipFile(archive, "w") as packed:
            for name in ("Quantilo.exe", "README.txt", "quantilo-cli.exe"):
                packed.writestr(name, f"{platform} {name}")
        sums.append((hashlib.sha256(archive.read_bytes()).hexdigest(), archive.name))
    for name in (f"quantilo-{VERSION}-win64.msi", f"quantilo-{VERSION}-win32.msi",
                 f"quantilo-{VERSION}-linux-x86_64.tar.gz"):
        sums.append((hashlib.sha256(name.encode()).hexdigest(), name))
    (dist / "SHA256SUMS").write_text("".join(f"{h}  {n}\n" for h, n in sorted(sums, key=lambda s: s[1])))


def run_check(dist: Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(CHECK), str(dist), RELEASES], capture_output=True,
                          text=True, env=dict(os.environ, SOURCE_DATE_EPOCH=COMMIT_TIME))


def sum_of(dist: Path, name: str) -> str:
    return next(line.split()[0] for line in (dist / "SHA256SUMS").read_text().splitlines()
                if line.endswith(name))


def main() -> int:
    failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        dist = Path(scratch, "dist")
        dist.mkdir()
        stand_in_release(dist)
        subprocess.run([sys.executable, str(GENERATOR), str(dist)], check=True,
                       env=dict(os.environ, SOURCE_DATE_EPOCH=COMMIT_TIME,
                                QUANTILO_RELEASES_URL=RELEASES))
        good = run_check(dist)
        print(good.stdout, end="")
        if good.returncode != 0:
            print("FAIL: the manifests as written are refused")
            return 1

        zip64, msi32 = f"quantilo-{VERSION}-win64.zip", f"quantilo-{VERSION}-win32.msi"
        other = "0" * 64
        product32 = package_manifests.installer_codes.product_code(VERSION, "win32")
        # (file, text replaced, replacement, what the check must say)
        spoilt = [
            (INSTALLER, sum_of(dist, msi32), other, "SHA256SUMS gives"),
            (SCOOP, sum_of(dist, zip64), other, "SHA256SUMS gives"),
            (INSTALLER, f"v{VERSION}/{zip64}", f"v{VERSION}/quantilo-{VERSION}-win32.zip",
             f"is not {RELEASES}/download/v{VERSION}/{zip64}"),
            (INSTALLER, '"x86"', '"x64"', "the same installer type, architecture"),
            (INSTALLER, '"quantilo-cli"\n', '"Quantilo"\n', "command alias Quantilo twice"),
            (INSTALLER, 'RelativeFilePath: "quantilo-cli.exe"', 'RelativeFilePath: "..\\\\cli.exe"',
             "outside the archive"),
            (INSTALLER, product32, "{00000000-0000-0000-0000-000000000000}", "ProductCode"),
            (INSTALLER, '"wix"', '"wixx"', "not one of"),
            (INSTALLER, '    Scope: "user"\n', "", "scope not user"),
            (INSTALLER, "InstallerUrl", "InstallerURL", "unknown field InstallerURL"),
            (INSTALLER, "ManifestVersion: \"1.12.0\"", "ManifestVersion: \"1.10.0\"",
             "ManifestVersion differs between files"),
            (INSTALLER, "installer.1.12.0.schema", "version.1.12.0.schema", "schema header for"),
            (LOCALE, f'PackageIdentifier: "{ID}"', 'PackageIdentifier: "Quantilo"', "does not match"),
            (LOCALE, f'License: "{package_manifests.LICENSE}"', 'License: "MI"', "shorter than 3"),
            (LOCALE, '\nLicense: ', '\nLicence: ', "unknown field Licence"),
            (INSTALLER, 'Architecture: "x64"', "Architecture: x64", "not a double-quoted scalar"),
            (SCOOP, '"bin"', '"binary"', "unknown property binary"),
            (SCOOP, "$version-win32.zip", "$version-win64.zip", "autoupdate 32bit: to"),
            (SCOOP, "$baseurl/SHA256SUMS", "$baseurl/SHA512SUMS", "not the release's SHA256SUMS"),
            (SCOOP, r"([\\d.]+)-win64", r"([\\d]+)-win64", "checkver finds"),
            (SCOOP, "latest/download/SHA256SUMS", "download/v1/SHA256SUMS", "checkver reads"),
            (SCOOP, '"Quantilo.exe"', '"Quantilo64.exe"', "shortcut to Quantilo64.exe"),
            (SCOOP, "    \"version\"", "\t\"version\"", "four spaces"),
        ]
        for file, old, new, reason in spoilt:
            copy = Path(scratch, "spoilt")
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(dist, copy)
            text = (copy / file).read_text()
            if old not in text:
                print(f"FAIL: {file} holds no {old!r} to spoil")
                failed += 1
                continue
            (copy / file).write_text(text.replace(old, new, 1))
            result = run_check(copy)
            if result.returncode == 0 or reason not in result.stdout:
                print(f"FAIL: {file} with {new!r} for {old!r}: the check says\n{result.stdout}"
                      f"(exit {result.returncode}), not {reason!r}")
                failed += 1
        print(f"{len(spoilt) - failed} of {len(spoilt)} spoilt manifests refused for their fault")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
