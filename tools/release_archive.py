#!/usr/bin/env python3
"""release_archive.py ARCHIVE FILE...: a release archive of FILEs, the same
bytes wherever and whenever it is made.

ARCHIVE ends in .zip (the files at its top, for Windows) or .tar.gz (the files
in a folder named after the archive, for Linux). Entries are in name order,
dated SOURCE_DATE_EPOCH (from the environment: the time of the commit; in a
zip to the even second below, as a zip's time has two-second steps), owned
by no one, with mode 755 for the programs (no suffix, or .exe) and 644 for
the texts (README.txt, the manual page).
"""
import gzip
import io
import os
import sys
import tarfile
import time
import zipfile
from pathlib import Path

DOS_EPOCH = 315532800  # 1980-01-01, the earliest date a zip entry can hold


def entry_mode(path: Path) -> int:
    return 0o755 if path.suffix in ("", ".exe") else 0o644


def write_zip(archive: Path, files: list[Path], date: int) -> None:
    date_time = time.gmtime(max(date, DOS_EPOCH))[:6]
    with zipfile.ZipFile(archive, "w") as out:
        for path in files:
            info = zipfile.ZipInfo(path.name, date_time)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the modes below count
            info.external_attr = (0o100000 | entry_mode(path)) << 16
            out.writestr(info, path.read_bytes(), compresslevel=9)


def write_tar_gz(archive: Path, files: list[Path], date: int) -> None:
    folder = archive.name.removesuffix(".tar.gz")

    def entry(name: str, kind: bytes, mode: int, size: int = 0) -> tarfile.TarInfo:
        info = tarfile.TarInfo(name)
        info.type, info.mode, info.size, info.mtime = kind, mode, size, date
        info.uid = info.gid = 0
        info.uname = info.gname = ""
        return info

    # gzip's own header holds no file name and the same time.
    with open(archive, "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=date) as packed, \
            tarfile.open(fileobj=packed, mode="w", format=tarfile.USTAR_FORMAT) as out:
        out.addfile(entry(folder, tarfile.DIRTYPE, 0o755))
        for path in files:
            data = path.read_bytes()
            out.addfile(entry(f"{folder}/{path.name}", tarfile.REGTYPE, entry_mode(path),
                              len(data)), io.BytesIO(data))


def main() -> int:
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    date = os.environ.get("SOURCE_DATE_EPOCH")
    if date is None or not date.isdigit():
        print("release_archive.py: SOURCE_DATE_EPOCH must be set to the commit's time",
              file=sys.stderr)
        return 2
    archive = Path(sys.argv[1])
    files = sorted((Path(name) for name in sys.argv[2:]), key=lambda path: path.name)
    if archive.name.endswith(".zip"):
        write_zip(archive, files, int(date))
    elif archive.name.endswith(".tar.gz"):
        write_tar_gz(archive, files, int(date))
    else:
        print(f"release_archive.py: {archive.name}: neither .zip nor .tar.gz", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
