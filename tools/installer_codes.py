#!/usr/bin/env python3
"""The Windows Installer codes of a release, the one place they are made.

The upgrade code is the same for every version and both architectures, so
that Windows Installer knows a later package as an upgrade of an earlier one,
and either architecture's package as a replacement of the other's: both
install into the same folder with the same shortcuts, and two products
owning those would break each other's repair and uninstall. The
product code is fixed per version and architecture, so that package managers
can name the installed product; the package code names one build of one
commit, so two builds of that commit are the same bytes. Each is a name-based
(SHA-1) UUID under the project's own namespace, which was drawn at random once.
So are the packages' component codes, fixed per architecture and component.

    installer_codes.py upgrade ARCH
    installer_codes.py product VERSION ARCH
    installer_codes.py package VERSION ARCH SOURCE_DATE_EPOCH

print the code in the braced upper-case form Windows Installer writes.
"""
import sys
import uuid

# Who the installers and the package managers' manifests name as the publisher.
PUBLISHER = "Quantilo developers"

NAMESPACE = uuid.UUID("e5971d50-d511-47bf-992b-cfb0e8587aca")
ARCHITECTURES = ("win64", "win32")


def _code(name: str) -> str:
    return "{" + str(uuid.uuid5(NAMESPACE, name)).upper() + "}"


def upgrade_code(arch: str) -> str:
    assert arch in ARCHITECTURES, arch
    return _code("upgrade")


def component_code(arch: str, component: str) -> str:
    assert arch in ARCHITECTURES, arch
    return _code(f"component/{arch}/{component}")


def product_code(version: str, arch: str) -> str:
    assert arch in ARCHITECTURES, arch
    return _code(f"product/{version}/{arch}")


def package_code(version: str, arch: str, source_date_epoch: int) -> str:
    assert arch in ARCHITECTURES, arch
    return _code(f"package/{version}/{arch}/{source_date_epoch}")


def main(argv: list[str]) -> int:
    makers = {"upgrade": (upgrade_code, 1), "product": (product_code, 2),
              "package": (package_code, 3)}
    if len(argv) < 2 or argv[1] not in makers or len(argv) - 2 != makers[argv[1]][1]:
        print("usage: installer_codes.py upgrade ARCH | product VERSION ARCH"
              " | package VERSION ARCH SOURCE_DATE_EPOCH", file=sys.stderr)
        return 2
    make, _ = makers[argv[1]]
    args = argv[2:]
    if argv[1] == "package":
        args[2] = int(args[2])
    print(make(*args))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
