#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk, the Shell Link format) holds, one
field per line: target, working folder, arguments, icon, description, and the
show command (1 normal, 2 minimised, 3 maximised, 7 minimised without the focus).

    read_link.py FILE.lnk
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80


def cstring(data, at, wide):
    if wide:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    return data[at:data.index(b"\0", at)].decode("cp1252")


def read(data):
    size, = struct.unpack_from("<I", data, 0)
    if size != 0x4C or data[4:20] != bytes.fromhex("0114020000000000c000000000000046"):
        raise SystemExit("not a shell link")
    flags, = struct.unpack_from("<I", data, 0x14)
    at = 0x4C
    fields = {"show": str(struct.unpack_from("<I", data, 0x3C)[0])}
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & HAS_LINK_INFO:
        info_size, header_size, info_flags, _, base, _, suffix = struct.unpack_from("<7I", data, at)
        if info_flags & 1:  # a local volume and base path
            if header_size >= 0x24:
                base_wide, suffix_wide = struct.unpack_from("<2I", data, at + 28)
                fields["target"] = cstring(data, at + base_wide, True) + cstring(data, at + suffix_wide, True)
            else:
                fields["target"] = cstring(data, at + base, False) + cstring(data, at + suffix, False)
        at += info_size
    wide = bool(flags & IS_UNICODE)
    for bit, name in ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, "relative"),
                      (HAS_WORKING_DIR, "working folder"), (HAS_ARGUMENTS, "arguments"),
                      (HAS_ICON_LOCATION, "icon")):
        if flags & bit:
            count, = struct.unpack_from("<H", data, at)
            at += 2
            length = count * (2 if wide else 1)
            raw = data[at:at + length]
            # Some writers count a closing NUL.
            fields[name] = (raw.decode("utf-16-le") if wide else raw.decode("cp1252")).rstrip("\0")
            at += length
    return fields


def main():
    fields = read(open(sys.argv[1], "rb").read())
    for name in ("target", "working folder", "arguments", "icon", "description", "show"):
        print("%s: %s" % (name, fields.get(name, "")))


if __name__ == "__main__":
    main()
