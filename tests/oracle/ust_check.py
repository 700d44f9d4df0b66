#!/usr/bin/python3
# The .ust agreement test: every real UTAU song converts with vsqx2vsq to the
# bytes that reference_convert.py writes for its twin (ust_to_vsq4.py), with
# the settings off and on, and so does the song renamed .vsqx (the content
# decides); a song without a twin, or whose twin the reference refuses, must
# fail in vsqx2vsq too. The run itself is agreement.py's.
#
#   ust_check.py [--run WRAPPER] [--twins-only] VSQX2VSQ SHARED_DIR

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agreement  # noqa: E402
import lyric_phonemes  # noqa: E402
import ust_to_vsq4  # noqa: E402


def sources(shared_dir):
    """Each song as it is and renamed .vsqx, with its twin or the builder's reason."""
    tables = lyric_phonemes.Tables(os.path.join(shared_dir, "ust"))
    found = []
    for name, data in agreement.corpus(shared_dir, "ust", "*.ust", "songs"):
        inputs = {".ust": data, ".renamed.vsqx": data}
        try:
            found.append((name, inputs, ust_to_vsq4.make_twin(data, tables), None))
        except ust_to_vsq4.SongError as exc:
            found.append((name, inputs, None, str(exc)))
    return found


if __name__ == "__main__":
    sys.exit(agreement.main("vsqx2vsq converts real .ust songs as the reference's twins", "songs", sources))
