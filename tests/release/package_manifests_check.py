#!/usr/bin/env python3
"""package_manifests_check.py DIST [RELEASES_URL]: the winget and Scoop
manifests in DIST against the package managers' published rules and against
the release (published at RELEASES_URL, by default tools/release's).

winget: the rules of its 1.12.0 schemas (version, defaultLocale, installer:
required fields, types, patterns, enumerations, lengths, unknown fields) and
those its client applies beyond them (winget validate): one file of each type
with the same PackageIdentifier, PackageVersion and ManifestVersion, the
DefaultLocale the locale file's, the schema header naming the file's type and
version; no two installers alike in type, nested type, architecture, locale
and scope; a product code or Apps and Features entries only where the
installer type writes them; an archive's nested files present, unique, inside
it, .exe for portables, their command aliases unique; no two addresses with
one hash. Scoop: the rules of its manifest schema, and its autoupdate and
checkver worked as Scoop works them, on the release's SHA256SUMS.

The release: an installer for each Windows download SHA256SUMS lists; each
address is RELEASES_URL/download/vVERSION/ and the file's name, the file of the architecture and type it stands for; each hash is the
one SHA256SUMS gives that file, and the file's own where the file is in DIST;
the codes and publisher are installer_codes.py's, and where an MSI is in DIST,
its own; the programs and aliases are those of the zip. The YAML is read with
a reader of the one strict subset the manifests are written in.

Prints every failure; exits 1 if there was one.
"""
import datetime
import hashlib
import json
import os
import re
import subprocess
import sys
import zipfile
from pathlib import Path, PureWindowsPath
from urllib.parse import urlsplit

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tools"))
import installer_codes  # noqa: E402
import package_manifests  # noqa: E402

failures: list[str] = []


def check(condition: bool, message: str) -> bool:
    if not condition:
        failures.append(message)
    return condition


# --- The strict YAML subset --------------------------------------------------
# Comment lines and one blank line before the body; block mappings of plain
# keys; block sequences ("- ") of double-quoted scalars or of mappings; every
# value a double-quoted scalar, read as the JSON string it also is. Anything
# else (tabs, plain or single-quoted scalars, flow collections, anchors, tags,
# a key twice) is refused, so that what is read is what YAML reads.

class YamlError(Exception):
    pass


def parse_yaml(text: str) -> tuple[list[str], dict]:
    if "\r" in text or "\t" in text or not text.endswith("\n"):
        raise YamlError("CR, tab or no final line end")
    lines = text[:-1].split("\n")
    header = []
    while lines and lines[0].startswith("#"):
        header.append(lines.pop(0))
    if lines and lines[0] == "":
        lines.pop(0)
    body = list(enumerate(lines, len(header) + 2))
    position = 0

    def indent_of(line: str) -> int:
        return len(line) - len(line.lstrip(" "))

    def scalar(rest: str, number: int) -> str:
        try:
            value, end = json.JSONDecoder().raw_decode(rest)
        except json.JSONDecodeError:
            raise YamlError(f"line {number}: not a double-quoted scalar: {rest!r}")
        if not rest.startswith('"') or end != len(rest) or not isinstance(value, str):
            raise YamlError(f"line {number}: not a double-quoted scalar: {rest!r}")
        return value

    def mapping(indent: int) -> dict:
        nonlocal position
        result = {}
        while position < len(body):
            number, line = body[position]
            if indent_of(line) < indent:
                break
            if indent_of(line) > indent or line[indent:].startswith("-"):
                raise YamlError(f"line {number}: unexpected indentation")
            found = re.fullmatch(r"([A-Za-z][A-Za-z0-9]*):(?: (.*))?", line[indent:])
            if found is None:
                raise YamlError(f"line {number}: not 'Key: \"value\"' or 'Key:': {line!r}")
            key, rest = found.groups()
            if key in result:
                raise YamlError(f"line {number}: {key} a second time")
            position += 1
            result[key] = scalar(rest, number) if rest is not None else sequence(indent + 2)
        return result

    def sequence(indent: int) -> list:
        nonlocal position
        result = []
        while position < len(body):
            number, line = body[position]
            if indent_of(line) != indent or not line[indent:].startswith("- "):
                break
            rest = line[indent + 2:]
            if rest.startswith('"'):
                result.append(scalar(rest, number))
                position += 1
            else:
                # The item's first key stands after the dash, the others below it.
                body[position] = (number, " " * (indent + 2) + rest)
                result.append(mapping(indent + 2))
        if not result:
            raise YamlError(f"line {body[position - 1][0]}: a key without a value")
        return result

    document = mapping(0)
    if position != len(body):
        raise YamlError(f"line {body[position][0]}: unexpected indentation")
    return header, document


# --- The winget 1.12.0 schemas, as rules ------------------------------------
# Only the fields a value of the subset can hold (strings, lists, mappings)
# are described; a field these rules do not know is refused, as winget
# refuses a field its schema does not have.

class Str:
    def __init__(self, pattern=None, min_length=0, max_length=None, enum=None):
        self.pattern, self.min_length, self.max_length, self.enum = (
            pattern, min_length, max_length, enum)

    def check(self, value, where: str) -> None:
        if not check(isinstance(value, str), f"{where}: not a string: {value!r}"):
            return
        check(len(value) >= self.min_length, f"{where}: shorter than {self.min_length}")
        check(self.max_length is None or len(value) <= self.max_length,
              f"{where}: longer than {self.max_length}")
        check(self.pattern is None or re.fullmatch(self.pattern, value) is not None,
              f"{where}: {value!r} does not match {self.pattern}")
        check(self.enum is None or value in self.enum, f"{where}: {value!r} not one of {self.enum}")


class Arr:
    def __init__(self, item, min_items=0, max_items=None, unique=False):
        self.item, self.min_items, self.max_items, self.unique = item, min_items, max_items, unique

    def check(self, value, where: str) -> None:
        if not check(isinstance(value, list), f"{where}: not a list"):
            return
        check(len(value) >= self.min_items, f"{where}: fewer than {self.min_items} items")
        check(self.max_items is None or len(value) <= self.max_items,
              f"{where}: more than {self.max_items} items")
        if self.unique:
            seen = [json.dumps(item, sort_keys=True) for item in value]
            check(len(set(seen)) == len(seen), f"{where}: items not unique")
        for index, item in enumerate(value):
            self.item.check(item, f"{where}[{index}]")


class Obj:
    def __init__(self, fields: dict, required=()):
        self.fields, self.required = fields, required

    def check(self, value, where: str) -> None:
        if not check(isinstance(value, dict), f"{where}: not a mapping"):
            return
        for name in self.required:
            check(name in value, f"{where}: required {name} missing")
        for name, item in value.items():
            if check(name in self.fields, f"{where}: unknown field {name}"):
                self.fields[name].check(item, f"{where}.{name}")


class Date(Str):
    """JSON Schema's format "date": an RFC 3339 full-date."""

    def check(self, value, where: str) -> None:
        super().check(value, where)
        try:
            datetime.date.fromisoformat(value)
        except (TypeError, ValueError):
            check(False, f"{where}: {value!r} is not a date")


UINT16 = r"(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])"
NOT_IN_NAMES = r'\\/:*?"<>|\x01-\x1f'
PACKAGE_IDENTIFIER = Str(rf"[^.\s{NOT_IN_NAMES}]{{1,32}}(\.[^.\s{NOT_IN_NAMES}]{{1,32}}){{1,7}}",
                         max_length=128)
PACKAGE_VERSION = Str(rf"[^{NOT_IN_NAMES}]+", max_length=128)
LOCALE = Str(r"([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*", max_length=20)
MANIFEST_VERSION = Str(rf"{UINT16}(\.{UINT16}){{2}}")
URL = Str(r"[Hh][Tt][Tt][Pp][Ss]?://.+", max_length=2048)
SHA256 = Str(r"[A-Fa-f0-9]{64}")
TAG = Str(min_length=1, max_length=40)
PRODUCT_CODE = Str(min_length=1, max_length=255)
INSTALLER_TYPES = ("msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa",
                   "portable", "font")
ARCHITECTURES = ("x86", "x64", "arm", "arm64", "neutral")
SWITCH = Str(min_length=1, max_length=512)

VERSION_SCHEMA = Obj({
    "PackageIdentifier": PACKAGE_IDENTIFIER, "PackageVersion": PACKAGE_VERSION,
    "DefaultLocale": LOCALE, "ManifestType": Str(enum=("version",)),
    "ManifestVersion": MANIFEST_VERSION,
}, required=("PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType",
             "ManifestVersion"))

DEFAULT_LOCALE_SCHEMA = Obj({
    "PackageIdentifier": PACKAGE_IDENTIFIER, "PackageVersion": PACKAGE_VERSION,
    "PackageLocale": LOCALE,
    "Publisher": Str(min_length=2, max_length=256), "PublisherUrl": URL,
    "PublisherSupportUrl": URL, "PrivacyUrl": URL, "Author": Str(min_length=2, max_length=256),
    "PackageName": Str(min_length=2, max_length=256), "PackageUrl": URL,
    "License": Str(min_length=3, max_length=512), "LicenseUrl": URL,
    "Copyright": Str(min_length=3, max_length=512), "CopyrightUrl": URL,
    "ShortDescription": Str(min_length=3, max_length=256),
    "Description": Str(min_length=3, max_length=10000),
    "Moniker": TAG, "Tags": Arr(TAG, max_items=16, unique=True),
    "ReleaseNotes": Str(min_length=1, max_length=10000), "ReleaseNotesUrl": URL,
    "PurchaseUrl": URL, "InstallationNotes": Str(min_length=1, max_length=10000),
    "ManifestType": Str(enum=("defaultLocale",)), "ManifestVersion": MANIFEST_VERSION,
}, required=("PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
             "License", "ShortDescription", "ManifestType", "ManifestVersion"))

# The fields an installer may hold, and the root of the installer file too
# (where they are every installer's unless it gives its own).
INSTALLER_FIELDS = {
    "InstallerLocale": LOCALE,
    "Platform": Arr(Str(enum=("Windows.Desktop", "Windows.Universal")), max_items=2, unique=True),
    "MinimumOSVersion": Str(rf"{UINT16}(\.{UINT16}){{0,3}}"),
    "InstallerType": Str(enum=INSTALLER_TYPES),
    "NestedInstallerType": Str(enum=tuple(t for t in INSTALLER_TYPES if t not in ("zip", "pwa"))),
    "NestedInstallerFiles": Arr(Obj({
        "RelativeFilePath": Str(min_length=1, max_length=512),
        "PortableCommandAlias": Str(min_length=1, max_length=40),
    }, required=("RelativeFilePath",)), max_items=1024),
    "Scope": Str(enum=("user", "machine")),
    "InstallModes": Arr(Str(enum=("interactive", "silent", "silentWithProgress")), max_items=3,
                        unique=True),
    "InstallerSwitches": Obj({name: SWITCH for name in (
        "Silent", "SilentWithProgress", "Interactive", "InstallLocation", "Log", "Upgrade",
        "Repair")} | {"Custom": Str(min_length=1, max_length=2048)}),
    "UpgradeBehavior": Str(enum=("install", "uninstallPrevious", "deny")),
    "Commands": Arr(Str(min_length=1, max_length=40), max_items=16, unique=True),
    "Protocols": Arr(Str(max_length=2048), max_items=64, unique=True),
    "FileExtensions": Arr(Str(rf"[^{NOT_IN_NAMES}]+", max_length=64), max_items=512, unique=True),
    "ProductCode": PRODUCT_CODE,
    "ReleaseDate": Date(),
    "UnsupportedOSArchitectures": Arr(Str(enum=("x86", "x64", "arm", "arm64")), unique=True),
    "UnsupportedArguments": Arr(Str(enum=("log", "location")), unique=True),
    "AppsAndFeaturesEntries": Arr(Obj({
        "DisplayName": Str(min_length=1, max_length=256),
        "Publisher": Str(min_length=1, max_length=256),
        "DisplayVersion": Str(min_length=1, max_length=128),
        "ProductCode": PRODUCT_CODE, "UpgradeCode": PRODUCT_CODE,
        "InstallerType": Str(enum=INSTALLER_TYPES),
    }), max_items=128, unique=True),
    "ElevationRequirement": Str(enum=("elevationRequired", "elevationProhibited", "elevatesSelf")),
    "RepairBehavior": Str(enum=("modify", "uninstaller", "installer")),
}
INSTALLER = Obj({**INSTALLER_FIELDS, "Architecture": Str(enum=ARCHITECTURES),
                 "InstallerUrl": URL, "InstallerSha256": SHA256,
                 "SignatureSha256": SHA256},
                required=("Architecture", "InstallerUrl", "InstallerSha256"))
INSTALLER_SCHEMA = Obj({
    **INSTALLER_FIELDS, "PackageIdentifier": PACKAGE_IDENTIFIER, "PackageVersion": PACKAGE_VERSION,
    "Channel": Str(min_length=1, max_length=16),
    "Installers": Arr(INSTALLER, min_items=1, max_items=1024),
    "ManifestType": Str(enum=("installer",)), "ManifestVersion": MANIFEST_VERSION,
}, required=("PackageIdentifier", "PackageVersion", "Installers", "ManifestType",
             "ManifestVersion"))

SCHEMAS = {"version": VERSION_SCHEMA, "defaultLocale": DEFAULT_LOCALE_SCHEMA,
           "installer": INSTALLER_SCHEMA}
# The installer types whose installers write an Apps and Features entry with
# a product code (winget's client: exe, inno, msi, nullsoft, wix, burn, and
# since 1.7 portable); an archive's installer is its nested one.
WRITES_APPS_ENTRY = ("exe", "inno", "msi", "nullsoft", "wix", "burn", "portable")
ARCHIVE_TYPES = ("zip",)
PORTABLE_FILE_TYPES = (".exe",)


# --- winget beyond its schemas ----------------------------------------------

def check_winget_header(name: str, header: list[str], manifest: dict) -> None:
    """The yaml-language-server line winget validate reads: the schema of the
    file's own type and version."""
    schema = [line for line in header if line.startswith("# yaml-language-server:")]
    if not check(len(schema) == 1, f"{name}: {len(schema)} schema headers, not 1"):
        return
    found = re.fullmatch(r"# yaml-language-server: \$schema=(https://aka\.ms/winget-manifest\."
                         r"(\w+)\.([\d.]+)\.schema\.json)", schema[0])
    if not check(found is not None, f"{name}: schema header {schema[0]!r}"):
        return
    check(found.group(2).lower() == str(manifest.get("ManifestType", "")).lower(),
          f"{name}: schema header for {found.group(2)}, ManifestType {manifest.get('ManifestType')}")
    check(found.group(3) == manifest.get("ManifestVersion"),
          f"{name}: schema header for {found.group(3)}, ManifestVersion "
          f"{manifest.get('ManifestVersion')}")


def check_winget_set(manifests: dict[str, dict]) -> None:
    """One file of each type, naming the same package, version and syntax."""
    types = [manifest.get("ManifestType") for manifest in manifests.values()]
    check(sorted(types) == sorted(SCHEMAS), f"winget: manifest types {types}")
    for field in ("PackageIdentifier", "PackageVersion", "ManifestVersion"):
        values = {name: manifest.get(field) for name, manifest in manifests.items()}
        check(len(set(values.values())) == 1, f"winget: {field} differs between files: {values}")
    by_type = {manifest.get("ManifestType"): manifest for manifest in manifests.values()}
    if "version" in by_type and "defaultLocale" in by_type:
        check(by_type["version"].get("DefaultLocale") == by_type["defaultLocale"].get("PackageLocale"),
              "winget: DefaultLocale is not the defaultLocale file's PackageLocale")
    for manifest in manifests.values():
        version = str(manifest.get("PackageVersion", ""))
        # The client parses the version; "< 1.0" and "> 1.0" are ranges, not versions.
        check(version.strip() != "" and not re.match(r"[<>]", version.strip()),
              f"winget: PackageVersion {version!r} is not a version")
        check(manifest.get("Channel") is None, "winget: Channel is not supported")


def is_well_formed_locale(tag: str) -> bool:
    # BCP 47 language [-script] [-region] [-variant]..., the forms winget's
    # locales take.
    return re.fullmatch(r"[A-Za-z]{2,3}(-[A-Za-z]{4})?(-([A-Za-z]{2}|[0-9]{3}))?"
                        r"(-([A-Za-z0-9]{5,8}|[0-9][A-Za-z0-9]{3}))*", tag) is not None


def escapes_folder(path: str) -> bool:
    parts = PureWindowsPath(path).parts
    if PureWindowsPath(path).anchor:
        return True
    depth = 0
    for part in parts:
        depth += -1 if part == ".." else (0 if part == "." else 1)
        if depth < 0:
            return True
    return False


def check_winget_installers(root: dict) -> None:
    """What winget validate checks of the installers beyond the schema."""
    effective = lambda installer, field: installer.get(field, root.get(field))
    keys, hashes = [], {}
    for index, installer in enumerate(root.get("Installers", [])):
        where = f"winget installer {index}"
        base = effective(installer, "InstallerType")
        if not check(base is not None, f"{where}: no InstallerType, here or at the root"):
            continue
        nested = effective(installer, "NestedInstallerType")
        kind = nested if base in ARCHIVE_TYPES else base
        scope = effective(installer, "Scope")
        key = (base, nested if base in ARCHIVE_TYPES else None, installer.get("Architecture"),
               effective(installer, "InstallerLocale"))
        # An installer without a scope is alike to one of any scope.
        for other_key, other_scope in keys:
            check(not (other_key == key and (scope is None or other_scope is None
                                             or scope == other_scope)),
                  f"{where}: the same installer type, architecture, locale and scope as another")
        keys.append((key, scope))
        if effective(installer, "ProductCode") is not None:
            check(kind in WRITES_APPS_ENTRY, f"{where}: a ProductCode for a {kind} installer")
        entries = effective(installer, "AppsAndFeaturesEntries") or []
        if entries:
            check(kind in WRITES_APPS_ENTRY, f"{where}: Apps and Features entries for {kind}")
        if base == "portable":
            check(len(effective(installer, "Commands") or []) <= 1,
                  f"{where}: more than one command for a portable")
        if kind == "portable":
            check(len(entries) <= 1, f"{where}: more than one Apps and Features entry for a portable")
            check(scope is None, f"{where}: a Scope for a portable, which winget does not honour")
        if base in ARCHIVE_TYPES:
            files = effective(installer, "NestedInstallerFiles") or []
            check(nested is not None, f"{where}: an archive without a NestedInstallerType")
            check(len(files) > 0, f"{where}: an archive without NestedInstallerFiles")
            check(nested == "portable" or len(files) == 1,
                  f"{where}: {len(files)} nested files for a {nested} installer")
            paths, aliases = set(), set()
            for file in files:
                path = file.get("RelativeFilePath", "")
                check(not escapes_folder(path), f"{where}: {path} is outside the archive")
                check(path.lower() not in paths, f"{where}: {path} twice")
                paths.add(path.lower())
                alias = file.get("PortableCommandAlias", "")
                if alias:
                    check(not escapes_folder(alias), f"{where}: alias {alias} leaves its folder")
                    check(alias.lower() not in aliases, f"{where}: command alias {alias} twice")
                    aliases.add(alias.lower())
                if nested == "portable":
                    check(PureWindowsPath(path).suffix.lower() in PORTABLE_FILE_TYPES,
                          f"{where}: portable {path} is not an .exe")
        url = installer.get("InstallerUrl", "")
        parts = urlsplit(url)
        check(parts.scheme in ("http", "https") and parts.netloc != "" and " " not in url,
              f"{where}: {url!r} is not a valid address")
        locale = effective(installer, "InstallerLocale")
        check(locale is None or is_well_formed_locale(locale), f"{where}: locale {locale!r}")
        sha256 = installer.get("InstallerSha256", "").lower()
        check(hashes.setdefault(sha256, url) == url, f"{where}: {url} has the hash of "
              f"{hashes[sha256]}")


# --- The Scoop manifest schema, as rules -------------------------------------

SCOOP_HASH = r"([a-fA-F0-9]{64}|(sha1|sha256|sha512|md5):([a-fA-F0-9]{32}|[a-fA-F0-9]{40}|" \
             r"[a-fA-F0-9]{64}|[a-fA-F0-9]{128}))"
SCOOP_ARCHITECTURES = ("32bit", "64bit", "arm64")


def is_uri(value) -> bool:
    """JSON Schema's format "uri": an absolute URI, with no character RFC 3986 has not."""
    return (isinstance(value, str) and re.fullmatch(r"[A-Za-z][A-Za-z0-9+.-]*:[^\s<>\"{}|\\^`]+",
                                                    value) is not None)


def is_regex(value) -> bool:
    try:
        re.compile(value)
        return isinstance(value, str)
    except (re.error, TypeError):
        return False


def scoop_strings(value, where: str, nested: bool = False) -> None:
    """A string, or a non-empty list of strings (with nested: or of such lists)."""
    if isinstance(value, str):
        return
    if check(isinstance(value, list) and value, f"{where}: neither a string nor a list"):
        for index, item in enumerate(value):
            if nested:
                scoop_strings(item, f"{where}[{index}]")
            else:
                check(isinstance(item, str), f"{where}[{index}]: not a string")


def scoop_fields(value, where: str, allowed: set) -> bool:
    if not check(isinstance(value, dict), f"{where}: not an object"):
        return False
    for name in value:
        check(name in allowed, f"{where}: unknown property {name}")
    return True


def scoop_hash(value, where: str) -> None:
    values = value if isinstance(value, list) else [value]
    check(len(values) > 0 and len(set(map(str, values))) == len(values), f"{where}: empty or twice")
    for item in values:
        check(isinstance(item, str) and re.fullmatch(SCOOP_HASH, item) is not None,
              f"{where}: {item!r} is not a hash")


def scoop_shortcuts(value, where: str) -> None:
    if check(isinstance(value, list) and value, f"{where}: not a non-empty list"):
        for index, shortcut in enumerate(value):
            check(isinstance(shortcut, list) and 2 <= len(shortcut) <= 4
                  and all(isinstance(item, str) for item in shortcut),
                  f"{where}[{index}]: not a list of 2 to 4 strings")


def scoop_hash_extraction(value, where: str) -> None:
    for index, item in enumerate(value if isinstance(value, list) else [value]):
        here = f"{where}[{index}]" if isinstance(value, list) else where
        if not scoop_fields(item, here, {"find", "regex", "jp", "jsonpath", "xpath", "mode",
                                         "type", "url"}):
            continue
        for name in ("find", "regex"):
            check(name not in item or is_regex(item[name]), f"{here}.{name}: not a regex")
        for name in ("jp", "jsonpath"):
            check(name not in item or re.fullmatch(r"\$[.\[].*", str(item[name])),
                  f"{here}.{name}: not a JSON path")
        check(item.get("mode", "extract") in ("download", "extract", "json", "xpath", "rdf",
                                              "metalink", "fosshub", "sourceforge"),
              f"{here}.mode: {item.get('mode')!r}")
        url = item.get("url", "https://-")
        check(is_uri(url) or re.search(r"\$url|\$baseurl", str(url)),
              f"{here}.url: {url!r} is neither an address nor made of $url or $baseurl")


def scoop_checkver(value, where: str) -> None:
    if isinstance(value, str):
        check(is_regex(value), f"{where}: not a regex")
        return
    if not scoop_fields(value, where, {"github", "re", "regex", "url", "jp", "jsonpath", "xpath",
                                       "reverse", "replace", "useragent", "script",
                                       "sourceforge"}):
        return
    for name in ("github", "url"):
        check(name not in value or is_uri(value[name]), f"{where}.{name}: not an address")
    for name in ("re", "regex"):
        check(name not in value or is_regex(value[name]), f"{where}.{name}: not a regex")
    check(not isinstance(value.get("reverse", False), str), f"{where}.reverse: not a boolean")


ARCH_PROPERTIES = {"bin", "checkver", "env_add_path", "env_set", "extract_dir", "hash",
                   "installer", "msi", "post_install", "post_uninstall", "pre_install",
                   "pre_uninstall", "shortcuts", "uninstaller", "url"}
AUTOUPDATE_ARCH_PROPERTIES = {"bin", "env_add_path", "env_set", "extract_dir", "hash",
                              "installer", "shortcuts", "url"}
TOP_PROPERTIES = {"$schema", "_comment", "##", "architecture", "autoupdate", "bin", "persist",
                  "checkver", "cookie", "depends", "description", "env_add_path", "env_set",
                  "extract_dir", "extract_to", "hash", "homepage", "innosetup", "installer",
                  "license", "msi", "notes", "post_install", "post_uninstall", "pre_install",
                  "pre_uninstall", "psmodule", "shortcuts", "suggest", "uninstaller", "url",
                  "version"}
STRING_LISTS = {"_comment", "##", "depends", "env_add_path", "extract_dir", "extract_to", "msi",
                "notes", "post_install", "post_uninstall", "pre_install", "pre_uninstall"}


def scoop_urls(value, where: str, autoupdate: bool) -> None:
    values = value if isinstance(value, list) else [value]
    check(len(values) > 0 and len(set(map(str, values))) == len(values), f"{where}: empty or twice")
    for item in values:
        # An installed manifest's address holds no "$": only autoupdate's have variables.
        check(is_uri(item) and (autoupdate or "$" not in item), f"{where}: {item!r}")


def scoop_common(value: dict, where: str, autoupdate: bool) -> None:
    for name, item in value.items():
        here = f"{where}.{name}"
        if name in STRING_LISTS:
            scoop_strings(item, here)
        elif name in ("bin", "persist"):
            scoop_strings(item, here, nested=True)
        elif name == "shortcuts":
            scoop_shortcuts(item, here)
        elif name == "url":
            scoop_urls(item, here, autoupdate)
        elif name == "hash":
            (scoop_hash_extraction if autoupdate else scoop_hash)(item, here)
        elif name in ("env_set", "cookie"):
            check(isinstance(item, dict), f"{here}: not an object")
        elif name == "checkver":
            scoop_checkver(item, here)


def check_scoop_schema(manifest) -> None:
    if not scoop_fields(manifest, "scoop", TOP_PROPERTIES):
        return
    for name in ("version", "homepage", "license"):
        check(name in manifest, f"scoop: required {name} missing")
    check(isinstance(manifest.get("version"), str)
          and re.fullmatch(r"[\w.\-+_]+", manifest["version"]) is not None,
          f"scoop.version: {manifest.get('version')!r}")
    check(is_uri(manifest.get("homepage")), f"scoop.homepage: {manifest.get('homepage')!r}")
    check(isinstance(manifest.get("description", ""), str), "scoop.description: not a string")
    licence = manifest.get("license")
    check(isinstance(licence, str) or (isinstance(licence, dict) and "identifier" in licence
                                       and set(licence) <= {"identifier", "url"}),
          f"scoop.license: {licence!r}")
    scoop_common(manifest, "scoop", autoupdate=False)
    architectures = manifest.get("architecture", {})
    if scoop_fields(architectures, "scoop.architecture", set(SCOOP_ARCHITECTURES)):
        for bits, arch in architectures.items():
            if scoop_fields(arch, f"scoop.architecture.{bits}", ARCH_PROPERTIES):
                scoop_common(arch, f"scoop.architecture.{bits}", autoupdate=False)
        # Without an address in every architecture, one at the top.
        if not all("url" in arch for arch in architectures.values() if isinstance(arch, dict)) \
                or not architectures:
            check("url" in manifest, "scoop: no url, at the top or in each architecture")
    autoupdate = manifest.get("autoupdate")
    if autoupdate is not None and scoop_fields(autoupdate, "scoop.autoupdate",
                                               AUTOUPDATE_ARCH_PROPERTIES | {
                                                   "architecture", "license", "notes", "persist",
                                                   "psmodule"}):
        scoop_common(autoupdate, "scoop.autoupdate", autoupdate=True)
        update_architectures = autoupdate.get("architecture", {})
        if scoop_fields(update_architectures, "scoop.autoupdate.architecture",
                        set(SCOOP_ARCHITECTURES)):
            for bits, arch in update_architectures.items():
                if scoop_fields(arch, f"scoop.autoupdate.architecture.{bits}",
                                AUTOUPDATE_ARCH_PROPERTIES):
                    scoop_common(arch, f"scoop.autoupdate.architecture.{bits}", autoupdate=True)


def check_scoop_text(text: str) -> None:
    """The form of a bucket's files: no BOM, a final line end, no trailing or
    tab indentation, four spaces a level as Scoop's formatter writes."""
    check(not text.startswith("\ufeff"), "scoop: begins with a byte-order mark")
    check(text.endswith("\n"), "scoop: no final line end")
    for number, line in enumerate(text.splitlines(), 1):
        check(line == line.rstrip(), f"scoop: line {number} ends in white space")
        indent = len(line) - len(line.lstrip(" "))
        check(not line[indent:].startswith("\t") and indent % 4 == 0,
              f"scoop: line {number} not indented by four spaces a level")


def scoop_substitute(text: str, values: dict[str, str], escape: bool) -> str:
    # Scoop's substitution: each variable replaced where it stands, its value
    # regex-escaped where the text is a regex.
    for name, value in values.items():
        text = text.replace(name, re.escape(value) if escape else value)
    return text


def scoop_arch(manifest: dict, section: dict, bits: str, name: str):
    """A property as Scoop reads it: the architecture's own, else the section's."""
    return section.get("architecture", {}).get(bits, {}).get(name, section.get(name))


def check_scoop_updates(manifest: dict, sums_text: str, version: str) -> None:
    """checkver and autoupdate as Scoop runs them, on this release's SHA256SUMS:
    checkver finds this version, autoupdate to it gives this manifest's
    addresses and hashes."""
    checkver = manifest.get("checkver", {})
    # A checkver that is only a regex reads the homepage.
    if isinstance(checkver, str):
        checkver = {"regex": checkver, "url": manifest.get("homepage")}
    regex = checkver.get("regex", checkver.get("re"))
    found = re.search(regex, sums_text) if is_regex(regex) else None
    # Scoop takes the group named version, else the first.
    found_version = found and (found.groupdict().get("version")
                               or (found.group(1) if found.re.groups else None))
    check(found_version == version,
          f"scoop: checkver finds {found_version!r} in SHA256SUMS, not {version}")
    check(str(checkver.get("url", "")).endswith("/SHA256SUMS"),
          f"scoop: checkver reads {checkver.get('url')}, not a SHA256SUMS")
    autoupdate = manifest.get("autoupdate", {})
    for bits, arch in manifest.get("architecture", {}).items():
        where = f"scoop autoupdate {bits}"
        url = scoop_substitute(str(scoop_arch(manifest, autoupdate, bits, "url")),
                               {"$version": version}, escape=False)
        check(url == arch.get("url"), f"{where}: to {version} gives {url}, not {arch.get('url')}")
        extraction = scoop_arch(manifest, autoupdate, bits, "hash") or {}
        basename = url.rsplit("/", 1)[-1]
        variables = {"$version": version, "$url": url, "$baseurl": url.rsplit("/", 1)[0],
                     "$basename": basename}
        sums_url = scoop_substitute(str(extraction.get("url", "")), variables, escape=False)
        check(sums_url == url.rsplit("/", 1)[0] + "/SHA256SUMS",
              f"{where}: hashes read from {sums_url}, not the release's SHA256SUMS")
        pattern = scoop_substitute(str(extraction.get("regex", extraction.get("find", ""))),
                                   {"$sha256": "([a-fA-F0-9]{64})"}, escape=False)
        pattern = scoop_substitute(pattern, variables, escape=True)
        found = re.search(pattern, sums_text) if is_regex(pattern) else None
        check(found is not None and found.re.groups > 0
              and str(found.group(1)).lower() == str(arch.get("hash")).lower(),
              f"{where}: finds {found and found.group(1)} in SHA256SUMS for {basename}, "
              f"not {arch.get('hash')}")


# --- The release --------------------------------------------------------------

def project_version() -> str:
    cmake = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"^project\(Quantilo VERSION (\d+\.\d+\.\d+)", cmake, re.M).group(1)


def commit_date() -> str:
    epoch = os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
        ["git", "-C", str(SOURCE), "log", "-1", "--format=%ct"], check=True, capture_output=True,
        text=True).stdout
    return datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).date().isoformat()


def read_sums(text: str) -> dict[str, str]:
    sums = {}
    for line in text.splitlines():
        found = re.fullmatch(r"([0-9a-f]{64}) [ *](\S+)", line)
        if check(found is not None, f"SHA256SUMS: {line!r}"):
            sums[found.group(2)] = found.group(1)
    return sums


class Release:
    def __init__(self, dist: Path, releases_url: str):
        self.dist, self.version = dist, project_version()
        self.releases_url = releases_url.rstrip("/")
        self.folder = f"{self.releases_url}/download/v{self.version}/"
        self.sums_text = (dist / "SHA256SUMS").read_text()
        self.sums = read_sums(self.sums_text)
        self.checked_files: list[str] = []

    def check_download(self, where: str, url: str, sha256: str, name: str) -> Path | None:
        """The address is this release's file of that name, the hash its hash."""
        check(url == self.folder + name, f"{where}: {url} is not {self.folder}{name}")
        listed = self.sums.get(url.rsplit("/", 1)[-1])
        check(listed is not None and listed == str(sha256).lower(),
              f"{where}: hash {sha256} beside {url}, SHA256SUMS gives {listed}")
        path = self.dist / name
        if not path.exists():
            return None
        actual = hashlib.sha256(path.read_bytes()).hexdigest()
        check(actual == str(sha256).lower(), f"{where}: {name} has hash {actual}, not {sha256}")
        self.checked_files.append(name)
        return path


def zip_names(path: Path | None) -> list[str] | None:
    if path is None:
        return None
    with zipfile.ZipFile(path) as packed:
        return packed.namelist()


def msi_properties(path: Path) -> dict[str, str]:
    """The Property table, as msiinfo exports it: names, types, key, then rows."""
    rows = subprocess.run(["msiinfo", "export", str(path), "Property"], check=True,
                          capture_output=True, text=True, errors="replace").stdout.splitlines()[3:]
    return dict(row.split("\t", 1) for row in rows if "\t" in row)


WINDOWS = {"win64": ("x64", "64bit"), "win32": ("x86", "32bit")}
PROGRAMS = {"Quantilo.exe": "quantilo", "quantilo-cli.exe": "quantilo-cli"}


def check_winget_release(release: Release, manifests: dict[str, dict]) -> None:
    by_type = {manifest.get("ManifestType"): manifest for manifest in manifests.values()}
    version_file = by_type.get("version", {})
    check(version_file.get("PackageVersion") == release.version,
          f"winget: PackageVersion {version_file.get('PackageVersion')}, not {release.version}")
    check(version_file.get("ManifestVersion") == "1.12.0", "winget: ManifestVersion not 1.12.0")
    check(version_file.get("DefaultLocale") == "en-US", "winget: DefaultLocale not en-US")
    identifier = version_file.get("PackageIdentifier", "")
    expected_names = {"version": f"{identifier}.yaml", "installer": f"{identifier}.installer.yaml",
                      "defaultLocale": f"{identifier}.locale.en-US.yaml"}
    for name, manifest in manifests.items():
        check(expected_names.get(manifest.get("ManifestType")) == name,
              f"winget: {name} holds the {manifest.get('ManifestType')} manifest")
    locale = by_type.get("defaultLocale", {})
    check(locale.get("Publisher") == installer_codes.PUBLISHER,
          f"winget: Publisher {locale.get('Publisher')!r}")
    installer_file = by_type.get("installer", {})
    check(installer_file.get("ReleaseDate") == commit_date(),
          f"winget: ReleaseDate {installer_file.get('ReleaseDate')}, not the commit's")

    effective = lambda installer, field: installer.get(field, installer_file.get(field))
    seen = []
    for index, installer in enumerate(installer_file.get("Installers", [])):
        where = f"winget installer {index}"
        kind = effective(installer, "InstallerType")
        platforms = [p for p, (arch, _) in WINDOWS.items() if arch == installer.get("Architecture")]
        if not check(kind in ("wix", "zip") and platforms, f"{where}: a {kind} installer for "
                                                             f"{installer.get('Architecture')}"):
            continue
        platform = platforms[0]
        seen.append((platform, kind))
        name = f"quantilo-{release.version}-{platform}.{'msi' if kind == 'wix' else 'zip'}"
        path = release.check_download(where, installer.get("InstallerUrl", ""),
                                      installer.get("InstallerSha256", ""), name)
        if kind == "wix":
            product = installer_codes.product_code(release.version, platform)
            upgrade = installer_codes.upgrade_code(platform)
            check(effective(installer, "Scope") == "user", f"{where}: scope not user")
            check(effective(installer, "ProductCode") == product,
                  f"{where}: ProductCode {effective(installer, 'ProductCode')}, not {product}")
            entries = effective(installer, "AppsAndFeaturesEntries") or []
            check([entry.get("UpgradeCode") for entry in entries] == [upgrade],
                  f"{where}: Apps and Features upgrade codes {entries}, not [{upgrade}]")
            check(all(entry.get("ProductCode", product) == product for entry in entries),
                  f"{where}: an Apps and Features entry of another product")
            if path is not None:
                properties = msi_properties(path)
                check(properties.get("ProductCode") == product,
                      f"{where}: {name} has ProductCode {properties.get('ProductCode')}")
                check(properties.get("UpgradeCode") == upgrade,
                      f"{where}: {name} has UpgradeCode {properties.get('UpgradeCode')}")
                check(properties.get("ALLUSERS", "") in ("", "2")
                      and (properties.get("ALLUSERS") != "2"
                           or properties.get("MSIINSTALLPERUSER") == "1"),
                      f"{where}: {name} does not install per user")
        else:
            files = {file.get("RelativeFilePath"): file.get("PortableCommandAlias")
                     for file in effective(installer, "NestedInstallerFiles") or []}
            check(effective(installer, "NestedInstallerType") == "portable",
                  f"{where}: the zip is not a portable")
            check(files == PROGRAMS, f"{where}: nested files and aliases {files}")
            names = zip_names(path)
            check(names is None or set(files) <= set(names),
                  f"{where}: {name} holds {names}, not {sorted(files)}")
    # Every Windows download of the release, and nothing else.
    expected = sorted((platform, kind) for platform in WINDOWS
                      for kind, suffix in (("wix", "msi"), ("zip", "zip"))
                      if f"quantilo-{release.version}-{platform}.{suffix}" in release.sums)
    check(sorted(seen) == expected, f"winget: installers {sorted(seen)}, not {expected}")


def check_scoop_release(release: Release, manifest: dict) -> None:
    check(manifest.get("version") == release.version, f"scoop: version {manifest.get('version')}")
    for platform, (_, bits) in WINDOWS.items():
        arch = manifest.get("architecture", {}).get(bits, {})
        name = f"quantilo-{release.version}-{platform}.zip"
        path = release.check_download(f"scoop {bits}", str(arch.get("url")), str(arch.get("hash")),
                                      name)
        names = zip_names(path)
        if names is None:
            continue
        bins = scoop_arch(manifest, manifest, bits, "bin")
        for program in [bins] if isinstance(bins, str) else bins or []:
            program = program if isinstance(program, str) else program[0]
            check(program in names, f"scoop {bits}: bin {program} is not in {name}")
        for shortcut in scoop_arch(manifest, manifest, bits, "shortcuts") or []:
            check(shortcut[0] in names, f"scoop {bits}: shortcut to {shortcut[0]}, not in {name}")
    checkver = manifest.get("checkver")
    newest = f"{release.releases_url}/latest/download/SHA256SUMS"
    check(isinstance(checkver, dict) and checkver.get("url") == newest,
          f"scoop: checkver reads {checkver}, not {newest}")
    check(manifest.get("homepage") == release.releases_url,
          f"scoop: homepage {manifest.get('homepage')}, not {release.releases_url}")
    check(manifest.get("bin") == "quantilo-cli.exe", f"scoop: bin {manifest.get('bin')!r}")
    check(manifest.get("shortcuts") == [["Quantilo.exe", "Quantilo"]],
          f"scoop: shortcuts {manifest.get('shortcuts')}")
    check_scoop_updates(manifest, release.sums_text, release.version)


def read_winget(dist: Path) -> dict[str, dict]:
    manifests = {}
    for path in sorted(dist.glob("*.yaml")):
        raw = path.read_bytes()
        check(not raw.startswith(b"\xef\xbb\xbf"), f"{path.name}: begins with a byte-order mark")
        try:
            header, manifest = parse_yaml(raw.decode("utf-8"))
        except (UnicodeDecodeError, YamlError) as error:
            check(False, f"{path.name}: {error}")
            continue
        manifests[path.name] = manifest
        kind = manifest.get("ManifestType")
        if check(kind in SCHEMAS, f"{path.name}: ManifestType {kind!r}"):
            SCHEMAS[kind].check(manifest, path.name)
        check_winget_header(path.name, header, manifest)
    return manifests


def main() -> int:
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    dist = Path(sys.argv[1])
    releases_url = sys.argv[2] if len(sys.argv) == 3 else package_manifests.releases_url()
    release = Release(dist, releases_url)

    manifests = read_winget(dist)
    check_winget_set(manifests)
    installer_file = [m for m in manifests.values() if m.get("ManifestType") == "installer"]
    if installer_file:
        check_winget_installers(installer_file[0])
    check_winget_release(release, manifests)

    text = (dist / "quantilo.json").read_text()
    check_scoop_text(text)

    def unique_keys(pairs):
        keys = [key for key, _ in pairs]
        check(len(set(keys)) == len(keys), f"scoop: a key twice in {keys}")
        return dict(pairs)

    scoop = json.loads(text, object_pairs_hook=unique_keys)
    check_scoop_schema(scoop)
    check_scoop_release(release, scoop)

    for failure in failures:
        print(f"FAIL: {failure}")
    files = ", ".join(sorted(set(release.checked_files))) or "none of the downloads (SHA256SUMS only)"
    print(f"manifests in {dist}: {'FAILED' if failures else 'ok'}; files read: {files}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
