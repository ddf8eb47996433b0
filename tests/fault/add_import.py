#!/usr/bin/env python3
"""add_import.py EXE DLL FUNCTION OUT: writes a copy of the program EXE
(32-bit or 64-bit) whose import table names DLL (one function, FUNCTION)
before every other library, so that the loader maps DLL and runs its
start-up before any code of the program. The new table lives in a section of its own; the
program's own code and tables are not touched."""
import struct
import sys


def align(value, to):
    return (value + to - 1) // to * to


def main(exe, dll, function, out):
    data = bytearray(open(exe, 'rb').read())
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        sys.exit(f'{exe}: not a PE file')
    sections_count = struct.unpack_from('<H', data, pe + 6)[0]
    optional_size = struct.unpack_from('<H', data, pe + 20)[0]
    opt = pe + 24
    # PE32+ (64-bit) or PE32: the data directories' place, the width of an
    # import table's entry.
    magic = struct.unpack_from('<H', data, opt)[0]
    if magic not in (0x20B, 0x10B):
        sys.exit(f'{exe}: not a 32-bit or 64-bit program')
    thunk = 'Q' if magic == 0x20B else 'I'
    thunk_size = struct.calcsize(thunk)
    section_align, file_align = struct.unpack_from('<II', data, opt + 32)
    size_of_headers = struct.unpack_from('<I', data, opt + 60)[0]
    directories = opt + (112 if magic == 0x20B else 96)
    import_rva = struct.unpack_from('<I', data, directories + 8)[0]
    table = opt + optional_size
    new_header = table + 40 * sections_count
    first_raw = min(struct.unpack_from('<I', data, table + 40 * i + 20)[0]
                    for i in range(sections_count)
                    if struct.unpack_from('<I', data, table + 40 * i + 20)[0])
    if new_header + 40 > min(size_of_headers, first_raw):
        sys.exit(f'{exe}: no room for another section header')
    image_end = max(sum(struct.unpack_from('<II', data, table + 40 * i + 8)) for i in range(sections_count))
    section_rva = align(image_end, section_align)

    def rva_to_offset(rva):
        for i in range(sections_count):
            vsize, va, rsize, raw = struct.unpack_from('<IIII', data, table + 40 * i + 8)
            if va <= rva < va + max(vsize, rsize):
                return raw + rva - va
        sys.exit(f'{exe}: RVA {rva:#x} outside every section')

    # The program's own descriptors, up to the terminating empty one.
    old = []
    at = rva_to_offset(import_rva)
    while any(data[at:at + 20]):
        old.append(bytes(data[at:at + 20]))
        at += 20
    # Layout of the new section: descriptors (ours, the program's, an empty
    # one), then our lookup table, address table, name of the function and
    # of the library.
    descriptors_size = 20 * (len(old) + 2)
    lookup = descriptors_size
    addresses = lookup + 2 * thunk_size
    hint_name = addresses + 2 * thunk_size
    name_bytes = struct.pack('<H', 0) + function.encode() + b'\0'
    name_bytes += b'\0' * (len(name_bytes) % 2)
    dll_name = hint_name + len(name_bytes)
    body = bytearray()
    body += struct.pack('<IIIII', section_rva + lookup, 0, 0, section_rva + dll_name, section_rva + addresses)
    for descriptor in old:
        body += descriptor
    body += b'\0' * 20
    body += struct.pack('<' + 2 * thunk, section_rva + hint_name, 0)
    body += struct.pack('<' + 2 * thunk, section_rva + hint_name, 0)
    body += name_bytes
    body += dll.encode() + b'\0'
    raw_size = align(len(body), file_align)
    raw_offset = align(len(data), file_align)
    data += b'\0' * (raw_offset - len(data))
    data += body + b'\0' * (raw_size - len(body))
    # IMAGE_SCN_CNT_INITIALIZED_DATA | MEM_READ | MEM_WRITE: the loader
    # writes the address table.
    header = struct.pack('<8sIIIIIIHHI', b'.fault', len(body), section_rva, raw_size, raw_offset,
                         0, 0, 0, 0, 0xC0000040)
    data[new_header:new_header + 40] = header
    struct.pack_into('<H', data, pe + 6, sections_count + 1)
    struct.pack_into('<I', data, opt + 56, align(section_rva + len(body), section_align))
    struct.pack_into('<II', data, directories + 8, section_rva, descriptors_size)
    # No bound imports, which would name the old table's addresses.
    struct.pack_into('<II', data, directories + 8 * 11, 0, 0)
    # No checksum: the loader does not check a program's.
    struct.pack_into('<I', data, opt + 64, 0)
    open(out, 'wb').write(data)


if __name__ == '__main__':
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
