#!/usr/bin/env python3
"""Lists the translation units clang-tidy should check, each with its cache key.

    tidy_units.py <compile_commands.json> <checkout> <build> <tidy version> <path prefix>...

Prints "<key> <path>" per unit under the prefixes, each once (a file built into
two targets appears twice in the database; a file deleted since the build was
configured is no longer part of it). The key covers everything clang-tidy's
verdict depends on: its version, the checked-in .clang-tidy, the compile
command with the checkout's and the build's folders taken out (so other clones
of the repository share it), and the contents of every file the unit includes,
as the build's own dependency log lists them. A unit the build has not compiled
yet has no dependency log and gets the key "-": it is always checked.
"""
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys


def dependency_log(build):
    """Object file -> the files it was compiled from, as ninja recorded them."""
    try:
        out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True,
                             check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    deps, current = {}, None
    for line in out.splitlines():
        if line and not line[0].isspace():
            m = re.match(r"(.+?): #deps \d+, deps mtime \d+ \((\w+)\)", line)
            current = m.group(1) if m and m.group(2) == "VALID" else None
            if current:
                deps[current] = []
        elif current and line.strip():
            deps[current].append(line.strip())
    return deps


def main():
    db, root, build, tidy_version, prefixes = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
    wanted = [os.path.join(root, p) for p in prefixes]
    deps = dependency_log(build)
    hashes = {}

    def content_hash(path):
        if path not in hashes:
            try:
                with open(path if os.path.isabs(path) else os.path.join(build, path), "rb") as f:
                    hashes[path] = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                hashes[path] = None
        return hashes[path]

    def neutral(text):
        return text.replace(build, "<build>").replace(root, "<root>")

    with open(os.path.join(root, ".clang-tidy"), "rb") as f:
        config = hashlib.sha256(f.read()).hexdigest()

    seen = set()
    with open(db) as f:
        entries = json.load(f)
    for entry in entries:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if path in seen or not os.path.isfile(path) or not any(path.startswith(w) for w in wanted):
            continue
        seen.add(path)
        command = entry.get("command") or shlex.join(entry.get("arguments", []))
        output = entry.get("output")
        if not output:
            m = re.search(r"\s-o\s+(\S+)", command)
            output = m.group(1) if m else None
        key = "-"
        files = deps.get(output)
        if files:
            h = hashlib.sha256(f"{tidy_version}\n{config}\n{neutral(command)}\n".encode())
            for dep in sorted(files):
                digest = content_hash(dep)
                if digest is None:
                    h = None
                    break
                h.update(f"{neutral(dep)} {digest}\n".encode())
            if h is not None:
                key = h.hexdigest()
        print(f"{key} {path}")


if __name__ == "__main__":
    main()
