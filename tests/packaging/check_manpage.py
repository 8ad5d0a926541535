#!/usr/bin/env python3
"""Checks that a manual page documents what the program's --help lists.

    check_manpage.py PROGRAM MANPAGE

Every option of the usage line must appear in the page's OPTIONS section. When --help lists commands
("commands:" followed by one indented line per command), the page's COMMANDS section must have a
subsection (.SS) for each, naming every word and option of the command's usage (the part before the
description), and no subsection for a command --help does not list. New commands therefore need only
their lines in the page.
"""
import os
import re
import subprocess
import sys

WORD = re.compile(r"--?[a-z][a-z0-9-]*|\b[a-z][a-z0-9-]*\b")


def plain(troff):
    """The text of troff source: requests, font changes and escapes removed."""
    out = []
    for line in troff.splitlines():
        if line.startswith('.\\"'):
            continue
        if line.startswith("."):
            parts = line.split(None, 1)
            line = parts[1] if len(parts) > 1 else ""
        line = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", line)
        line = line.replace("\\-", "-").replace("\\&", "").replace("\\ ", " ").replace('"', " ")
        out.append(line)
    return "\n".join(out)


def sections(troff, request):
    """Maps each section (.SH) or subsection (.SS) title to its source text."""
    found, title, body = {}, None, []
    for line in troff.splitlines():
        m = re.match(r"\.%s\s+\"?([^\"]*)\"?\s*$" % request, line)
        if m or (request == "SS" and line.startswith(".SH")):
            if title is not None:
                found[title] = "\n".join(body)
            title, body = (m.group(1).strip() if m else None), []
        elif title is not None:
            body.append(line)
    if title is not None:
        found[title] = "\n".join(body)
    return found


def words(text):
    return set(WORD.findall(text))


def main():
    program, manpage = sys.argv[1], sys.argv[2]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    # Debug builds check for leaks at exit; --help leaves on purpose without freeing.
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    helptext = subprocess.run([program, "--help"], capture_output=True, text=True, env=env, check=True).stdout
    with open(manpage, encoding="utf-8") as f:
        troff = f.read()
    top = sections(troff, "SH")
    failures = []

    lines = helptext.splitlines()
    usage = next((l for l in lines if l.lower().startswith("usage:")), "")
    options = set(re.findall(r"--[a-z][a-z0-9-]*", usage)) | {"--help"}
    # Qt's own parser lists its options on lines of their own ("  -h, --help  Displays ...").
    options |= {m for l in lines for m in re.findall(r"^\s+(?:-\w, )?(--[a-z][a-z0-9-]*)", l)}
    documented = words(plain(top.get("OPTIONS", "")))
    failures += ["option %s is not in OPTIONS" % o for o in sorted(options - documented)]

    if "commands:" in lines:
        listed = {}
        for line in lines[lines.index("commands:") + 1:]:
            if not line.startswith("  ") or not line.strip():
                break
            usage_part = re.split(r"\s{3,}", line.strip(), maxsplit=1)[0]
            name = usage_part.split()[0]
            listed[name] = words(usage_part)
        commands = sections(top.get("COMMANDS", ""), "SS")
        for name, needed in listed.items():
            if name not in commands:
                failures.append("command %s has no subsection in COMMANDS" % name)
                continue
            missing = needed - words(plain(commands[name]))
            failures += ["command %s: %s is not in its subsection" % (name, w) for w in sorted(missing)]
        failures += ["COMMANDS documents %s, which --help does not list" % c for c in sorted(set(commands) - set(listed))]

    for f in failures:
        print("%s: %s" % (os.path.basename(manpage), f))
    if not failures:
        print("%s agrees with %s --help" % (os.path.basename(manpage), os.path.basename(program)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
