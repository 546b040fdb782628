#!/usr/bin/env python3
"""Fails when a connect() in the program's sources bypasses the exception boundary.

    python3 GuardedConnects.py <source root> [folder...]

Every connect() call's handler (the fourth argument, or the third when no
context object is given), and every handler given to addAction() (a lambda or
a member) or to a timer's singleShot(), must be Guarded(...) (SignalGuard.h) or one of Qt's own members
(&QDialog::accept, &QObject::deleteLater, ...), which raise none of our
exceptions. Comments and string literals are skipped.
"""
import pathlib
import re
import sys

FOLDERS = ("platform", "unit", "Pelvar")
QT_MEMBER = re.compile(r"&\s*Q[A-Za-z0-9_]*\s*::\s*[A-Za-z_][A-Za-z0-9_]*")
CONNECT = re.compile(r"(?<![A-Za-z0-9_])connect\s*\(")
# QMenu/QToolBar::addAction(text, receiver, handler...) connects triggered too.
ADD_ACTION = re.compile(r"(?<![A-Za-z0-9_])addAction\s*\(")
# A timer's handler runs from the timer's event, and one that throws leaves
# the single-shot timer object behind (a zero delay is a queued call instead,
# an ordinary event that the application's notify guards).
SINGLE_SHOT = re.compile(r"(?<![A-Za-z0-9_])singleShot\s*\(")
MEMBER = re.compile(r"&\s*[A-Za-z_][A-Za-z0-9_:]*")


def blank_comments_and_strings(text):
    """The text with comments and literals replaced by spaces (line breaks kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            j = text.find(")" + delim + '"', open_paren)
            j = n if j < 0 else j + len(delim) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def arguments(text, start):
    """The top-level arguments of the call whose '(' is at start."""
    args, depth, begin = [], 0, start + 1
    angle = 0
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[begin:i].strip())
                return args
        elif c == "<" and depth == 1 and re.search(r"(qOverload|QOverload|_cast)\s*$", text[begin:i]):
            angle += 1
        elif c == ">" and depth == 1 and angle:
            angle -= 1
        elif c == "," and depth == 1 and not angle:
            args.append(text[begin:i].strip())
            begin = i + 1
    return args


def check(path, root):
    raw = path.read_text(encoding="utf-8")
    if "connect" not in raw and "addAction" not in raw and "singleShot" not in raw:
        return []
    text = blank_comments_and_strings(raw)
    problems = []
    for m in CONNECT.finditer(text):
        before = text[:m.start()].rstrip()
        # A declaration or definition of a member named connect, not a call.
        if re.search(r"(void|bool|auto|QMetaObject::Connection)\s*$", before):
            continue
        args = arguments(text, m.end() - 1)
        if len(args) < 3:
            continue
        handler = args[3] if len(args) >= 4 else args[2]
        if handler.startswith("Guarded(") or QT_MEMBER.fullmatch(handler):
            continue
        line = text.count("\n", 0, m.start()) + 1
        problems.append(f"{path.relative_to(root)}:{line}: handler not Guarded: {' '.join(handler.split())[:80]}")
    calls = [(m, arguments(text, m.end() - 1)[2:]) for m in ADD_ACTION.finditer(text)]
    for m in SINGLE_SHOT.finditer(text):
        args = arguments(text, m.end() - 1)
        if args and args[0] != "0":
            calls.append((m, args[1:]))
    for m, handlers in calls:
        for handler in handlers:
            unguarded = handler.startswith("[") or (MEMBER.fullmatch(handler) and not QT_MEMBER.fullmatch(handler))
            if unguarded:
                line = text.count("\n", 0, m.start()) + 1
                problems.append(f"{path.relative_to(root)}:{line}: handler not Guarded: {' '.join(handler.split())[:80]}")
    return problems


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    folders = sys.argv[2:] or FOLDERS
    problems = []
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                problems += check(path, root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} connection(s) bypass the exception boundary: wrap the handler in Guarded() (SignalGuard.h)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
