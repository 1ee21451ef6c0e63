#!/usr/bin/env python3
"""Follow and steer a running Cartavo viewer through its shared blocks.

Only the standard library: the blocks are files in /dev/shm, mapped with mmap and read and
written field by field with struct (little-endian). See the README, "Talking to the viewer
from other programs", for the layouts.

    cartavo_api.py state                  the viewer's map, annotation file, zoom and cursor
    cartavo_api.py center LAT LON         centre the map (degrees, NAD27, north and east positive)
    cartavo_api.py center-utm ZONE E N    centre the map on a UTM position (NAD27, metres)
    cartavo_api.py zoom PERCENT           set the zoom
    cartavo_api.py waypoint TEXT          note a waypoint (the viewer writes it to its log)

Requests wait until the viewer has taken them (it looks twice a second) and fail after
ten seconds.
"""
import mmap
import os
import stat
import struct
import sys
import time

API_BLOCK, API_SIZE = "Cartavo_API_IPC_Block", 11176
IPC_BLOCK, IPC_SIZE = "Cartavo_IPC_Block", 976
CLIENT = "cartavo_api.py"


def object_path(block):
    """The block's file: /dev/shm/cartavo-<uid>-[<CARTAVO_SESSION>-]<name>, with every
    character other than letters, digits, '.', '_' and '-' turned into '_'."""
    def plain(text):
        return "".join(c if c.isascii() and (c.isalnum() or c in "._-") else "_" for c in text)
    session = os.environ.get("CARTAVO_SESSION", "")
    prefix = "cartavo-%d-" % os.geteuid() + (plain(session) + "-" if session else "")
    return "/dev/shm/" + prefix + plain(block)


def open_block(block, size):
    """Maps a block the viewer made. Like the viewer, refuses one that another user owns or
    that others may write to: its contents could come from anyone."""
    fd = os.open(object_path(block), os.O_RDWR)
    try:
        st = os.fstat(fd)
        if st.st_uid != os.geteuid() or st.st_mode & 0o077:
            raise PermissionError("%s is not private to this user" % object_path(block))
        if st.st_size < size:
            raise ValueError("%s holds %d bytes, not %d" % (object_path(block), st.st_size, size))
        return mmap.mmap(fd, size)
    finally:
        os.close(fd)


def read_text(m, offset, size):
    """A zero-terminated text field of the block for outside programs (Windows-1252)."""
    raw = bytes(m[offset:offset + size])
    return raw.split(b"\0", 1)[0].decode("cp1252", "replace")


def write_text(m, offset, size, text):
    raw = text.encode("cp1252", "replace")[:size - 1]
    m[offset:offset + size] = raw + bytes(size - len(raw))


def state(m):
    """The viewer's published state, read again while the viewer is writing it (change
    counter 0 or changed under the read)."""
    for _ in range(100):
        before = struct.unpack_from("<I", m, 4)[0]
        easting, northing, zone = struct.unpack_from("<ddi", m, 8)
        longitude, latitude = struct.unpack_from("<dd", m, 32)
        result = {
            "version": struct.unpack_from("<i", m, 0)[0],
            "map": read_text(m, 52, 128),
            "annotation_file": read_text(m, 180, 128),
            "zoom": struct.unpack_from("<i", m, 308)[0],
            # zone -1: the mouse has not been over a map yet
            "cursor": None if zone == -1 else {"easting": easting, "northing": northing, "zone": zone,
                                               "latitude": latitude, "longitude": longitude},
            "keys_index": struct.unpack_from("<i", m, 10680)[0],
        }
        if before != 0 and struct.unpack_from("<I", m, 4)[0] == before:
            return result
        time.sleep(0.01)
    return result


def wait_taken(read_flag, what, timeout=10.0):
    end = time.monotonic() + timeout
    while read_flag():
        if time.monotonic() > end:
            raise TimeoutError("the viewer did not take the %s request" % what)
        time.sleep(0.05)


def post_api(m, flag_offset, what, fill):
    """Data and client name first, the 32-bit flag last; then wait for the viewer to clear it."""
    read_flag = lambda: struct.unpack_from("<i", m, flag_offset)[0] != 0
    wait_taken(read_flag, what)  # never overwrite a request still pending
    fill()
    write_text(m, 10684, 128, CLIENT)
    struct.pack_into("<i", m, flag_offset, 1)
    wait_taken(read_flag, what)


def center(m, latitude, longitude):
    post_api(m, 10840, "centre", lambda: struct.pack_into("<dd", m, 10844, longitude, latitude))


def center_utm(m, zone, easting, northing):
    post_api(m, 10812, "centre", lambda: struct.pack_into("<ddi", m, 10816, easting, northing, zone))


def zoom(m, percent):
    post_api(m, 10864, "zoom", lambda: struct.pack_into("<i", m, 10868, percent))


def note_waypoint(text):
    """A waypoint note through the inter-program block: a length byte and up to 128
    characters at 497, the client name likewise at 312, the one-byte flag at 626."""
    m = open_block(IPC_BLOCK, IPC_SIZE)
    try:
        def short_string(offset, value):
            raw = value.encode("cp1252", "replace")[:128]
            m[offset:offset + 129] = bytes([len(raw)]) + raw + bytes(128 - len(raw))
        read_flag = lambda: m[626] != 0
        wait_taken(read_flag, "waypoint")
        short_string(497, text)
        short_string(312, CLIENT)
        m[626] = 1
        wait_taken(read_flag, "waypoint")
    finally:
        m.close()


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    command, args = argv[1], argv[2:]
    if command == "waypoint" and len(args) == 1:
        note_waypoint(args[0])
        print("waypoint noted")
        return 0
    m = open_block(API_BLOCK, API_SIZE)
    try:
        if command == "state" and not args:
            s = state(m)
            print("map: %s" % s["map"])
            print("annotation file: %s" % s["annotation_file"])
            print("zoom: %d" % s["zoom"])
            c = s["cursor"]
            print("cursor: none" if c is None else
                  "cursor: %.6f %.6f  UTM %d %.1f E %.1f N" % (c["latitude"], c["longitude"], c["zone"],
                                                              c["easting"], c["northing"]))
        elif command == "center" and len(args) == 2:
            center(m, float(args[0]), float(args[1]))
            print("centred")
        elif command == "center-utm" and len(args) == 3:
            center_utm(m, int(args[0]), float(args[1]), float(args[2]))
            print("centred")
        elif command == "zoom" and len(args) == 1:
            zoom(m, int(args[0]))
            print("zoom set")
        else:
            sys.stderr.write(__doc__)
            return 2
    finally:
        m.close()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (OSError, ValueError, TimeoutError) as e:
        sys.stderr.write("cartavo_api.py: %s\n" % e)
        sys.exit(1)
