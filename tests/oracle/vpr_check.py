#!/usr/bin/python3
# The .vpr agreement test: every real VOCALOID5/6 project converts with
# vsqx2vsq to the bytes that reference_convert.py writes for its twin
# (vpr_to_vsq4.py), with the settings off and on; a project without a twin, or
# whose twin the reference refuses, must fail in vsqx2vsq too. The run itself
# is agreement.py's.
#
#   vpr_check.py [--run WRAPPER] [--twins-only] VSQX2VSQ SHARED_DIR

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agreement  # noqa: E402
import vpr_to_vsq4  # noqa: E402
from vpr_archive import ProjectError  # noqa: E402


def sources(shared_dir):
    """Each project as it is, with its twin or the builder's reason."""
    found = []
    for name, data in agreement.corpus(shared_dir, "vpr", "*.vpr", "projects"):
        try:
            found.append((name, {".vpr": data}, vpr_to_vsq4.make_twin(data), None))
        except ProjectError as exc:
            found.append((name, {".vpr": data}, None, str(exc)))
    return found


if __name__ == "__main__":
    sys.exit(agreement.main("vsqx2vsq converts real .vpr projects as the reference's twins", "projects", sources))
