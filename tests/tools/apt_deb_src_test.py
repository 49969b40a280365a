#!/usr/bin/env python3
"""tools/build/apt-deb-src over sample apt source files: one-line .list and deb822 .sources."""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "build", "apt-deb-src")
KEY = "/usr/share/keyrings/debian-archive-keyring.gpg"

# (name, {file name: text}, expected output)
CASES = [
    ("one-line entries: backports and other releases left out, components and suites grouped",
     {"sources.list": "deb http://deb.debian.org/debian bookworm main contrib  # the mirror\n"
                      "deb http://deb.debian.org/debian bookworm-updates main contrib\n"
                      "deb http://deb.debian.org/debian bookworm-backports main\n"
                      "deb http://deb.debian.org/debian bullseye main\n"
                      "# deb http://deb.debian.org/debian-security bookworm-security main\n"},
     "Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\n"
     "Components: main contrib\n"),
    ("a deb-src entry already there (URI with a trailing slash) leaves out its component only",
     {"sources.list": f"deb [arch=amd64 signed-by={KEY}] http://mirror.example/debian bookworm main non-free\n"
                      "deb-src http://mirror.example/debian/ bookworm main\n"},
     f"Types: deb-src\nURIs: http://mirror.example/debian\nSuites: bookworm\nComponents: non-free\n"
     f"Signed-By: {KEY}\n"),
    ("deb822: disabled stanzas skipped, comments inside a stanza ignored, each key its own stanza",
     {"debian.sources": f"Types: deb\n# a snapshot\nURIs: http://deb.debian.org/debian\n"
                        f"Suites: bookworm bookworm-updates\nComponents: main\nSigned-By: {KEY}\n\n"
                        "Types: deb\nURIs: http://deb.debian.org/debian-security\n"
                        f"Suites: bookworm-security\nComponents: main\nSigned-By: {KEY}\n\n"
                        "Enabled: no\nTypes: deb\nURIs: http://off.example/debian\nSuites: bookworm\n"
                        "Components: main\n"},
     f"Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\n"
     f"Components: main\nSigned-By: {KEY}\n\n"
     f"Types: deb-src\nURIs: http://deb.debian.org/debian-security\nSuites: bookworm-security\n"
     f"Components: main\nSigned-By: {KEY}\n"),
    ("deb822: an inline key kept line for line, continued fields, both types in one stanza done",
     {"local.sources": "Types: deb\nURIs: http://local.example/debian\nSuites: bookworm\n"
                       "Components: main\n contrib\nSigned-By:\n -----BEGIN PGP PUBLIC KEY BLOCK-----\n"
                       " .\n mQINBF\n -----END PGP PUBLIC KEY BLOCK-----\n\n"
                       "Types: deb deb-src\nURIs: http://both.example/debian\nSuites: bookworm\n"
                       "Components: main\n"},
     "Types: deb-src\nURIs: http://local.example/debian\nSuites: bookworm\nComponents: main contrib\n"
     "Signed-By:\n -----BEGIN PGP PUBLIC KEY BLOCK-----\n .\n mQINBF\n -----END PGP PUBLIC KEY BLOCK-----\n"),
    ("a .list and a .sources together: the deb-src of one serves the deb of the other",
     {"sources.list": "deb http://deb.debian.org/debian bookworm main\n",
      "src.sources": "Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\n"
                     "Components: main\n"},
     ""),
    ("no entry of the release: nothing",
     {"sources.list": "deb http://deb.debian.org/debian trixie main\n\n   \n"}, ""),
]


def main():
    failures = 0
    for name, files, expected in CASES:
        with tempfile.TemporaryDirectory() as d:
            paths = []
            for fname, text in files.items():
                paths.append(os.path.join(d, fname))
                with open(paths[-1], "w", encoding="utf-8") as f:
                    f.write(text)
            r = subprocess.run([sys.executable, TOOL, "bookworm", *paths], capture_output=True,
                               text=True, check=False)
        if r.returncode != 0 or r.stdout != expected:
            failures += 1
            print(f"FAILED: {name}\n--- expected\n{expected}--- got (exit {r.returncode})\n"
                  f"{r.stdout}{r.stderr}")
    print(f"{len(CASES) - failures} of {len(CASES)} cases passed")
    return 1 if failures else 0


sys.exit(main())
