#!/usr/bin/env python3
"""Checks the release packages that scripts/package.sh left in dist/: the
Windows zip (its files, its texts, its ini read by the real plug-in under
Wine, its reproducibility), the Debian package (installed into a scratch
root: the program, a conversion, the manual page, the same files as
`cmake --install`), and that every artefact carries the project's version.

Usage: check_package.py [REPOSITORY]   (after scripts/package.sh and the Windows build)
"""
import gzip
import os
import io
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import zipfile

ZIP_FILES = [
    "LICENSE.txt",
    "Quorvane.hmp",
    "Quorvane.ini",
    "README-ja.txt",
    "README.txt",
    "THIRD_PARTY_NOTICES.txt",
    "vsqx2vsq.exe",
]
# Settings of vsqx2vsq that give each pair of switches.
SWITCH_OPTIONS = {
    (False, False): [],
    (True, False): ["--import-ope"],
    (False, True): ["--import-vel"],
    (True, True): ["--import-ope", "--import-vel"],
}

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, **kwargs)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def windows_path(path):
    # Wine sees the Unix root as drive Z:.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Repository:
    def __init__(self, root):
        self.root = root
        self.dist = os.path.join(root, "dist")
        self.windows = os.path.join(root, "build", "windows")
        self.wine = os.path.join(root, "scripts", "wine_run.sh")
        cache = read(os.path.join(root, "build", "package", "CMakeCache.txt")).decode()
        self.version = next(
            line.split("=", 1)[1]
            for line in cache.splitlines()
            if line.startswith("CMAKE_PROJECT_VERSION:")
        )
        arch = run(["dpkg", "--print-architecture"], text=True).stdout.strip()
        self.zip = os.path.join(self.dist, f"Quorvane-{self.version}-win32.zip")
        self.deb = os.path.join(self.dist, f"vsqx2vsq_{self.version}_{arch}.deb")
        self.demo = os.path.join(root, "examples", "demo.vsqx")


def fixed_version(data):
    """FILEVERSION and PRODUCTVERSION of a PE's VERSIONINFO, as 'a.b.c.d'."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None, None
    fields = struct.unpack_from("<6I", data, at)
    as_text = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    return as_text(fields[2], fields[3]), as_text(fields[4], fields[5])


def version_string(data, key):
    """The value of a StringFileInfo entry, or None."""
    at = data.find(key.encode("utf-16-le") + b"\0\0")
    if at < 0:
        return None
    at += len(key) * 2 + 2
    while data[at : at + 2] == b"\0\0":  # padding to a 32-bit boundary
        at += 2
    end = at
    while data[end : end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def check_zip(repo, unpacked):
    with zipfile.ZipFile(repo.zip) as archive:
        check(archive.namelist() == ZIP_FILES, f"the zip holds {', '.join(ZIP_FILES)}")
        archive.extractall(unpacked)
    for name, built in [
        ("Quorvane.hmp", os.path.join(repo.windows, "plugin", "Quorvane.hmp")),
        ("vsqx2vsq.exe", os.path.join(repo.windows, "cli", "vsqx2vsq.exe")),
    ]:
        check(read(os.path.join(unpacked, name)) == read(built), f"{name} in the zip is the build's")

    # Notepad shows UTF-8 correctly only with the byte-order mark; the ini
    # must be plain ASCII, or GetPrivateProfileIntA misses its first section.
    for name in ZIP_FILES:
        if not name.endswith((".txt", ".ini")):
            continue
        data = read(os.path.join(unpacked, name))
        has_bom = data.startswith(b"\xef\xbb\xbf")
        body = data[3:] if has_bom else data
        try:
            text = body.decode("utf-8")
        except UnicodeDecodeError:
            check(False, f"{name} decodes as UTF-8")
            continue
        if name == "README-ja.txt" or name == "README.txt":
            check(has_bom, f"{name} starts with the UTF-8 byte-order mark")
        else:
            check(not has_bom and text.isascii(), f"{name} is plain ASCII")
        lone = text.replace("\r\n", "").count("\n") + text.replace("\r\n", "").count("\r")
        check(lone == 0 and text.endswith("\r\n"), f"{name} has only CRLF line ends ({lone} others)")
        if name.startswith("README"):
            check(f"Quorvane {repo.version}" in text, f"{name} names the version")


def reference_conversions(converter, song, scratch):
    """Bytes of the song's conversion under each pair of switches."""
    outputs = {}
    for switches, options in SWITCH_OPTIONS.items():
        out = os.path.join(scratch, "reference.vsq")
        result = run([converter, *options, "-o", out, song])
        if not check(result.returncode == 0, f"vsqx2vsq {' '.join(options + ['-o', 'OUT', 'demo.vsqx'])}"):
            continue
        outputs[read(out)] = switches
    check(len(outputs) == len(SWITCH_OPTIONS), "the demo converts differently under each setting")
    return outputs


def check_ini(repo, unpacked, converter, scratch):
    host = os.path.join(scratch, "host")
    os.makedirs(os.path.join(host, "audiotemp"))
    built = run(["cmake", "--build", repo.windows, "--target", "ini_probe"])
    check(built.returncode == 0, "the Windows probe builds")
    shutil.copy(os.path.join(repo.windows, "tests", "package", "ini_probe.exe"), host)
    shutil.copy(repo.demo, os.path.join(host, "song.vsqx"))
    references = reference_conversions(converter, repo.demo, scratch)
    ini = os.path.join(unpacked, "Quorvane.ini")
    shipped = read(ini)
    cases = [
        ("as shipped", shipped, (False, False)),
        ("ImportOPE=1", shipped.replace(b"ImportOPE=0", b"ImportOPE=1"), (True, False)),
        ("both set to 1", shipped.replace(b"=0", b"=1"), (True, True)),
    ]
    for label, content, expected in cases:
        with open(ini, "wb") as f:
            f.write(content)
        out = os.path.join(host, "converted.vsq")
        if os.path.exists(out):
            os.remove(out)
        result = run(
            [repo.wine, os.path.join(host, "ini_probe.exe"), windows_path(os.path.join(unpacked, "Quorvane.hmp")),
             windows_path(os.path.join(host, "song.vsqx")), windows_path(out)],
            cwd=host, text=True, errors="replace")
        converted = result.returncode == 0 and os.path.exists(out)
        if not check(converted, f"ini {label}: the plug-in converts the song"):
            print(result.stdout + result.stderr)
            continue
        seen = references.get(read(out), "an unknown setting")
        check(seen == expected, f"ini {label}: the plug-in used (ImportOPE, ImportVEL) = {expected}, saw {seen}")
    with open(ini, "wb") as f:
        f.write(shipped)


def check_deb(repo, scratch):
    root = os.path.join(scratch, "root")
    check(run(["dpkg", "-x", repo.deb, root]).returncode == 0, "the .deb unpacks")
    program = os.path.join(root, "usr", "bin", "vsqx2vsq")
    version = run([program, "--version"], text=True).stdout
    check(version == f"vsqx2vsq {repo.version}\n", f"installed vsqx2vsq --version: {version.strip()}")

    native_out = os.path.join(scratch, "native.vsq")
    windows_out = os.path.join(scratch, "windows.vsq")
    check(run([program, "-o", native_out, repo.demo]).returncode == 0, "installed vsqx2vsq converts the demo")
    exe = os.path.join(scratch, "zip", "vsqx2vsq.exe")
    run([repo.wine, exe, "-o", windows_path(windows_out), windows_path(repo.demo)])
    check(os.path.exists(native_out) and os.path.exists(windows_out) and read(native_out) == read(windows_out),
          "the installed vsqx2vsq and the zip's vsqx2vsq.exe write the same bytes")
    exe_version = run([repo.wine, exe, "--version"], text=True).stdout.replace("\r\n", "\n")
    check(exe_version == f"vsqx2vsq {repo.version}\n", f"vsqx2vsq.exe --version: {exe_version.strip()}")

    page = os.path.join(root, "usr", "share", "man", "man1", "vsqx2vsq.1.gz")
    man = run(["man", "--warnings", "-l", "-P", "cat", page], text=True, env={**os.environ, "MANWIDTH": "80"})
    check(man.returncode == 0 and man.stderr == "", f"man -l renders the manual page without warnings {man.stderr}")
    # The NAME line is justified when it wraps: compare words, not blanks.
    words = " ".join(man.stdout.split())
    check("vsqx2vsq - convert VOCALOID sequences" in words and f"vsqx2vsq {repo.version}" in words,
          "the manual page names the program and its version")

    # The newest entry is this release; each older one names an older version.
    changelog = os.path.join(root, "usr", "share", "doc", "vsqx2vsq", "changelog.gz")
    versions = re.findall(r"^vsqx2vsq \(([^)]*)\) ", gzip.decompress(read(changelog)).decode(), re.M)
    check(versions[:1] == [repo.version], f"the changelog's newest entry is {repo.version}: {versions}")
    older = all(run(["dpkg", "--compare-versions", newer, "gt", old]).returncode == 0
                for newer, old in zip(versions, versions[1:]))
    check(older, f"every changelog entry names a version older than the one above it: {versions}")

    # cmake --install under another prefix lays out the same files as the package under /usr.
    prefix = os.path.join(scratch, "prefix")
    run(["cmake", "--install", os.path.join(repo.root, "build", "package"), "--prefix", prefix])
    files = lambda top: sorted(os.path.relpath(os.path.join(d, f), top) for d, _, fs in os.walk(top) for f in fs)
    installed, packaged = files(prefix), files(os.path.join(root, "usr"))
    check(installed == packaged, f"cmake --install installs the package's files: {installed}")


def check_versions(repo, unpacked):
    control = run(["dpkg-deb", "-f", repo.deb, "Version"], text=True).stdout.strip()
    check(control == repo.version, f"the .deb's control says version {control}")
    check(os.path.exists(repo.zip) and os.path.exists(repo.deb), f"the zip and the .deb are named for {repo.version}")
    numeric = repo.version + ".0"
    for name in ["Quorvane.hmp", "vsqx2vsq.exe"]:
        data = read(os.path.join(unpacked, name))
        check(fixed_version(data) == (numeric, numeric), f"{name}: VERSIONINFO {fixed_version(data)}")
        for key, expected in [("ProductName", "Quorvane"), ("ProductVersion", repo.version),
                              ("FileVersion", repo.version), ("OriginalFilename", name)]:
            value = version_string(data, key)
            check(value == expected, f"{name}: {key} is {value}")
        check("MIT" in (version_string(data, "LegalCopyright") or ""), f"{name}: LegalCopyright names the licence")


def source_date(deb):
    """The SOURCE_DATE_EPOCH the package was built with: every file's time."""
    tar = run(["dpkg-deb", "--fsys-tarfile", deb]).stdout
    with tarfile.open(fileobj=io.BytesIO(tar)) as archive:
        return int(archive.getmembers()[0].mtime)


def check_reproducible(repo, scratch):
    again = os.path.join(scratch, "again")
    env = {**os.environ, "SOURCE_DATE_EPOCH": str(source_date(repo.deb))}
    result = run([os.path.join(repo.root, "scripts", "package.sh"), "--dist", again], env=env)
    if not check(result.returncode == 0, "package.sh builds the packages a second time"):
        return
    for path in [repo.zip, repo.deb]:
        name = os.path.basename(path)
        check(read(path) == read(os.path.join(again, name)), f"{name} is the same bytes when built twice")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    repo = Repository(root)
    scratch = tempfile.mkdtemp(prefix="quorvane-package-check.")
    try:
        unpacked = os.path.join(scratch, "zip")
        check_zip(repo, unpacked)
        check_versions(repo, unpacked)
        check_deb(repo, scratch)
        check_ini(repo, unpacked, os.path.join(scratch, "root", "usr", "bin", "vsqx2vsq"), scratch)
        check_reproducible(repo, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"package check: {len(failures)} failed" if failures else "package check: all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
