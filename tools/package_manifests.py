#!/usr/bin/env python3
"""package_manifests.py DIST: the winget and Scoop manifests of the release
in DIST, written into DIST.

Every hash is read from DIST/SHA256SUMS, so that each stands beside the file
it was made from; every address is made from one setting, the environment's
QUANTILO_RELEASES_URL (else DEFAULT_RELEASES_URL): where releases are
published, in GitHub's layout, a release's files at RELEASES_URL/download/
vVERSION/, the newest release's at RELEASES_URL/latest/download/. The version
is the project's VERSION in CMakeLists.txt, the release date the commit's
(SOURCE_DATE_EPOCH), the codes and the publisher those of installer_codes.py.

winget: the three files of ManifestVersion 1.12.0 (version, defaultLocale
en-US, installer), in YAML whose every value is a double-quoted string, so
that no value is read as a number, a date or a flow mapping ("{...}"). Scoop:
quantilo.json.
"""
import json
import os
import re
import sys
import time
from pathlib import Path

import installer_codes

SOURCE = Path(__file__).resolve().parents[1]
DEFAULT_RELEASES_URL = "https://github.com/quantilo/quantilo/releases"

PACKAGE_IDENTIFIER = "Quantilo.Quantilo"
MANIFEST_VERSION = "1.12.0"
LOCALE = "en-US"
# The project has no licence of its own yet: all rights stay with the publisher.
LICENSE = "Proprietary"
SHORT_DESCRIPTION = ("Converts a data size between bytes, KiB, MiB and GiB as you type,"
                     " from the notification area.")
DESCRIPTION = ("Quantilo converts a data size between bytes, KiB, MiB and GiB as you"
               " type, exactly, in extended precision, with your regional decimal and"
               " thousands separators. It lives in the notification area: a click on"
               " its icon shows or hides its window. quantilo-cli converts the same way"
               " in scripts and terminals.")
TAGS = ("bytes", "calculator", "converter", "data-size", "gib", "kib", "mib", "tray")

# Release platform: winget architecture, Scoop architecture.
WINDOWS = {"win64": ("x64", "64bit"), "win32": ("x86", "32bit")}
# The programs in each zip, with the command that starts each.
PROGRAMS = (("Quantilo.exe", "quantilo"), ("quantilo-cli.exe", "quantilo-cli"))
START_MENU_NAME = "Quantilo"
SCOOP_MANIFEST = "quantilo.json"


def project_version() -> str:
    cmake = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"^project\(Quantilo VERSION (\d+\.\d+\.\d+)", cmake, re.M).group(1)


def releases_url() -> str:
    return os.environ.get("QUANTILO_RELEASES_URL") or DEFAULT_RELEASES_URL


def read_sums(path: Path) -> dict[str, str]:
    """The hashes of SHA256SUMS by file name, as sha256sum writes them."""
    sums = {}
    for line in path.read_text().splitlines():
        found = re.fullmatch(r"([0-9a-f]{64}) [ *](\S+)", line)
        if found is None:
            raise SystemExit(f"package_manifests.py: {path}: not a sha256sum line: {line!r}")
        sums[found.group(2)] = found.group(1)
    return sums


def winget_file_names() -> dict[str, str]:
    """The three files by manifest type, named as winget's repository names them."""
    return {"version": f"{PACKAGE_IDENTIFIER}.yaml",
            "defaultLocale": f"{PACKAGE_IDENTIFIER}.locale.{LOCALE}.yaml",
            "installer": f"{PACKAGE_IDENTIFIER}.installer.yaml"}


class Release:
    def __init__(self, sums: dict[str, str], releases_url: str, version: str, date: int):
        self.sums, self.version = sums, version
        self.releases_url = releases_url.rstrip("/")
        self.date = time.strftime("%Y-%m-%d", time.gmtime(date))

    def name(self, platform: str, kind: str) -> str:
        return f"quantilo-{self.version}-{platform}.{kind}"

    def has(self, platform: str, kind: str) -> bool:
        return self.name(platform, kind) in self.sums

    def download(self, platform: str, kind: str) -> tuple[str, str]:
        """The address and hash of one download of this release."""
        name = self.name(platform, kind)
        if name not in self.sums:
            raise SystemExit(f"package_manifests.py: SHA256SUMS lists no {name}")
        return f"{self.releases_url}/download/v{self.version}/{name}", self.sums[name]


def winget(release: Release) -> dict[str, dict]:
    common = {"PackageIdentifier": PACKAGE_IDENTIFIER, "PackageVersion": release.version}
    tail = {"ManifestVersion": MANIFEST_VERSION}
    installers = []
    # The installer packages where the release has them (a release made before
    # they were has only the zips).
    for platform, (architecture, _) in WINDOWS.items():
        if not release.has(platform, "msi"):
            continue
        url, sha256 = release.download(platform, "msi")
        product = installer_codes.product_code(release.version, platform)
        installers.append({
            "Architecture": architecture, "InstallerType": "wix", "Scope": "user",
            "InstallerUrl": url, "InstallerSha256": sha256, "ProductCode": product,
            "AppsAndFeaturesEntries": [{"ProductCode": product,
                                        "UpgradeCode": installer_codes.upgrade_code(platform)}],
        })
    for platform, (architecture, _) in WINDOWS.items():
        url, sha256 = release.download(platform, "zip")
        installers.append({
            "Architecture": architecture, "InstallerType": "zip",
            "NestedInstallerType": "portable",
            "NestedInstallerFiles": [{"RelativeFilePath": program, "PortableCommandAlias": alias}
                                     for program, alias in PROGRAMS],
            "InstallerUrl": url, "InstallerSha256": sha256,
        })
    return {
        "version": {**common, "DefaultLocale": LOCALE, "ManifestType": "version", **tail},
        "defaultLocale": {
            **common, "PackageLocale": LOCALE, "Publisher": installer_codes.PUBLISHER,
            "PackageName": "Quantilo", "PackageUrl": release.releases_url, "License": LICENSE,
            "ShortDescription": SHORT_DESCRIPTION, "Description": DESCRIPTION,
            "Moniker": "quantilo", "Tags": list(TAGS),
            "ManifestType": "defaultLocale", **tail},
        "installer": {**common, "ReleaseDate": release.date, "Installers": installers,
                      "ManifestType": "installer", **tail},
    }


def scoop(release: Release) -> dict:
    architecture, autoupdate = {}, {}
    for platform, (_, bits) in WINDOWS.items():
        url, sha256 = release.download(platform, "zip")
        architecture[bits] = {"url": url, "hash": sha256}
        autoupdate[bits] = {"url": f"{release.releases_url}/download/v$version/"
                                   f"quantilo-$version-{platform}.zip"}
    return {
        "version": release.version,
        "description": SHORT_DESCRIPTION,
        "homepage": release.releases_url,
        "license": LICENSE,
        "architecture": architecture,
        "bin": PROGRAMS[1][0],
        "shortcuts": [[PROGRAMS[0][0], START_MENU_NAME]],
        # The newest release's SHA256SUMS names its version.
        "checkver": {"url": f"{release.releases_url}/latest/download/SHA256SUMS",
                     "regex": r"quantilo-([\d.]+)-win64\.zip"},
        # Scoop puts the file's address without its name for $baseurl, its
        # name for $basename.
        "autoupdate": {"architecture": autoupdate,
                       "hash": {"url": "$baseurl/SHA256SUMS",
                                "regex": "(?m)^$sha256  $basename$"}},
    }


def yaml_scalar(value: str) -> str:
    # A JSON string is a YAML double-quoted scalar with the same value.
    return json.dumps(value, ensure_ascii=False)


def yaml_lines(mapping: dict, indent: str) -> list[str]:
    """Block mappings and sequences; every leaf a double-quoted string."""
    lines = []
    for key, value in mapping.items():
        if isinstance(value, str):
            lines.append(f"{indent}{key}: {yaml_scalar(value)}")
            continue
        lines.append(f"{indent}{key}:")
        for item in value:
            if isinstance(item, str):
                lines.append(f"{indent}  - {yaml_scalar(item)}")
            else:
                first, *rest = yaml_lines(item, indent + "    ")
                lines.append(f"{indent}  - {first.lstrip()}")
                lines.extend(rest)
    return lines


def write_yaml(path: Path, manifest: dict) -> None:
    header = (f"# yaml-language-server: $schema=https://aka.ms/winget-manifest."
              f"{manifest['ManifestType']}.{manifest['ManifestVersion']}.schema.json")
    path.write_text("\n".join([header, "", *yaml_lines(manifest, "")]) + "\n")


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    dist, url = Path(sys.argv[1]), releases_url()
    if not re.fullmatch(r"https://[^\s/$?#]+(/[^\s$?#]*)?", url):
        print(f"package_manifests.py: QUANTILO_RELEASES_URL {url!r}: not an https address"
              " without '$', '?' or '#'", file=sys.stderr)
        return 2
    date = os.environ.get("SOURCE_DATE_EPOCH", "")
    if not date.isdigit():
        print("package_manifests.py: SOURCE_DATE_EPOCH must be set to the commit's time",
              file=sys.stderr)
        return 2
    release = Release(read_sums(dist / "SHA256SUMS"), url, project_version(), int(date))
    names = winget_file_names()
    for kind, manifest in winget(release).items():
        write_yaml(dist / names[kind], manifest)
    (dist / SCOOP_MANIFEST).write_text(json.dumps(scoop(release), indent=4) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
