#!/usr/bin/env python3
"""Zips a folder reproducibly: sorted names, one fixed time stamp, fixed
permissions, no extra fields, so that the same files give the same bytes.

Usage: make_zip.py FOLDER OUTPUT.zip EPOCH_SECONDS
"""
import os
import sys
import time
import zipfile

# The zip format cannot hold times before 1980.
ZIP_EPOCH_FLOOR = 315532800


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip())
    folder, output, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    stamp = time.gmtime(max(epoch, ZIP_EPOCH_FLOOR))[:6]
    names = sorted(os.listdir(folder))
    if not names:
        sys.exit(f"make_zip.py: {folder} is empty")
    temporary = output + ".part"
    try:
        with zipfile.ZipFile(temporary, "w") as archive:
            for name in names:
                path = os.path.join(folder, name)
                if not os.path.isfile(path):
                    sys.exit(f"make_zip.py: {path} is not a file")
                entry = zipfile.ZipInfo(name, date_time=stamp)
                entry.create_system = 3  # Unix, so the mode below is read back
                mode = 0o755 if os.access(path, os.X_OK) else 0o644
                entry.external_attr = (0o100000 | mode) << 16
                entry.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as source:
                    archive.writestr(entry, source.read(), compresslevel=9)
        os.replace(temporary, output)
    finally:
        if os.path.exists(temporary):
            os.remove(temporary)


if __name__ == "__main__":
    main()
