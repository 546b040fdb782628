#!/usr/bin/env python3
"""Fails when a handler given to a Qt signal in the program's sources bypasses the exception boundary.

    python3 GuardedConnects.py <source root> [folder...]

The sources are read as C++ tokens: comments, preprocessor lines, string
literals (raw ones too), character literals and numbers with digit
separators (100'000) are single tokens, so nothing inside them is taken for
code and nothing in them hides code from the check.

Every handler must be Guarded(...) (SignalGuard.h) or one of Qt's own
members (&QDialog::accept, &QObject::deleteLater, ...), which raise none of
our exceptions:
- connect(): the fourth argument, or the third when no context is given,
  whatever it is (a lambda, a member-function pointer, SLOT(), a functor
  object, a std::function or std::bind);
- QTimer::singleShot() and a timer's callOnTimeout(): the last argument (a
  connection type after it aside). A single shot with a zero delay is a
  queued call, an ordinary event that the application's notify guards;
- addAction() and QShortcut's constructor: every argument that is a
  handler: a lambda, a member-function pointer, SLOT(), std::bind or
  std::function, or a name the same file binds to a lambda, a std::function
  or an object of a class with its own operator().
"""
import pathlib
import re
import sys

FOLDERS = ("platform", "unit", "Pelvar")
CALLS = ("connect", "singleShot", "callOnTimeout", "addAction", "QShortcut")
KEYWORDS = {"return", "else", "do", "case", "throw", "new", "delete", "co_return", "co_yield", "co_await", "sizeof"}

TOKEN = re.compile(r"""
    (?P<nl>\n)
  | (?P<ws>[ \t\r\f\v]+)
  | (?P<comment>//[^\n]*|/\*.*?(?:\*/|\Z))
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^()\\ \t\n"]{0,16})\(.*?(?:\)(?P=delim)"|\Z))
  | (?P<string>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"?)
  | (?P<char>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*'?)
  | (?P<number>\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*)
  | (?P<ident>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<punct>::|->|&&|\|\||.)
""", re.X | re.S)
DIRECTIVE_END = re.compile(r"(?:[^\n\\]|\\.)*", re.S)


class Token:
    __slots__ = ("kind", "text", "line")

    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line

    def __repr__(self):
        return f"{self.kind}:{self.text}"


def tokens(text):
    """The C++ tokens of the text, without whitespace, comments and preprocessor lines."""
    out = []
    pos, line, line_start = 0, 1, True
    while pos < len(text):
        m = TOKEN.match(text, pos)
        kind = m.lastgroup
        value = m.group(kind) if kind != "raw" else m.group(0)
        if kind == "punct" and value == "#" and line_start:
            # A directive runs to the end of its line, with its continuations.
            end = DIRECTIVE_END.match(text, m.end()).end()
            line += text.count("\n", pos, end)
            pos = end
            continue
        if kind in ("raw", "string", "char", "number", "ident", "punct"):
            out.append(Token("literal" if kind in ("raw", "string", "char") else kind, value, line))
            line_start = False
        elif kind == "nl":
            line_start = True
        line += value.count("\n")
        pos = m.end()
    return out


def template_end(toks, i, stop):
    """The index of the '>' closing the '<' at i, or None when it is no template's."""
    depth, parens = 0, 0
    for j in range(i, stop):
        t = toks[j].text
        if t in ("(", "["):
            parens += 1
        elif t in (")", "]"):
            parens -= 1
            if parens < 0:
                return None
        elif t in (";", "{", "}", "&&", "||"):
            return None
        elif parens == 0 and t == "<":
            depth += 1
        elif parens == 0 and t == ">":
            depth -= 1
            if depth == 0:
                return j
    return None


def arguments(toks, open_paren):
    """The top-level arguments (token lists) of the call whose '(' is at open_paren, and the index after ')'."""
    args, current, depth = [], [], 0
    i = open_paren
    while i < len(toks):
        t = toks[i]
        if t.text in ("(", "[", "{"):
            depth += 1
            if depth == 1:
                i += 1
                continue
        elif t.text in (")", "]", "}"):
            depth -= 1
            if depth == 0:
                if current:
                    args.append(current)
                return args, i + 1
        elif depth == 1 and t.text == "<" and current and current[-1].kind == "ident":
            end = template_end(toks, i, len(toks))
            if end is not None:
                current.extend(toks[i:end + 1])
                i = end + 1
                continue
        elif depth == 1 and t.text == ",":
            args.append(current)
            current = []
            i += 1
            continue
        current.append(t)
        i += 1
    return args, i


def is_declaration(toks, i):
    """Whether the name at i is declared or defined here rather than called."""
    j = i - 1
    while j >= 1 and toks[j].text == "::" and toks[j - 1].kind == "ident":
        j -= 2
    if j < 0:
        return False
    before = toks[j]
    if before.kind == "ident":
        return before.text not in KEYWORDS
    return before.text in (">", "*", "&", "~")


def text_of(arg):
    return " ".join(t.text for t in arg)


def is_guarded(arg):
    return len(arg) >= 2 and arg[0].text == "Guarded" and arg[1].text == "("


def is_qt_member(arg):
    return (len(arg) == 4 and arg[0].text == "&" and arg[1].kind == "ident" and re.fullmatch(r"Q[A-Za-z0-9_]*", arg[1].text)
            and arg[2].text == "::" and arg[3].kind == "ident")


def is_zero_delay(arg):
    return re.fullmatch(r"0(?:ms|s)?|std::chrono::(?:milli)?seconds[({]0[)}]", "".join(t.text for t in arg)) is not None


def is_connection_type(arg):
    return arg and arg[0].text == "Qt" and len(arg) >= 3 and arg[2].text.endswith("Connection")


def handler_names(toks):
    """Names the file binds to a handler: a lambda, a std::function, or an object of a class with operator()."""
    functor_classes = set()
    for i, t in enumerate(toks):
        if t.text in ("class", "struct") and i + 1 < len(toks) and toks[i + 1].kind == "ident":
            name, depth, j = toks[i + 1].text, 0, i + 2
            while j < len(toks) and toks[j].text not in ("{", ";"):
                j += 1
            if j >= len(toks) or toks[j].text == ";":
                continue
            for k in range(j, len(toks)):
                if toks[k].text == "{":
                    depth += 1
                elif toks[k].text == "}":
                    depth -= 1
                    if depth == 0:
                        break
                elif depth == 1 and toks[k].text == "operator" and k + 2 < len(toks) \
                        and toks[k + 1].text == "(" and toks[k + 2].text == ")":
                    functor_classes.add(name)
                    break
    names = set()
    for i, t in enumerate(toks):
        if t.kind != "ident" or i == 0 or i + 1 >= len(toks):
            continue
        nxt = toks[i + 1].text
        if nxt not in ("=", "{", "(", ";", ",", ")"):
            continue
        # The type before the name, past "const", "&" and "*".
        j = i - 1
        while j > 0 and toks[j].text in ("&", "*", "const", "&&"):
            j -= 1
        prev = toks[j]
        if nxt == "=" and i + 2 < len(toks) and toks[i + 2].text == "[":
            names.add(t.text)  # auto handler = [...] {...}
        elif prev.text == ">" and any(x.text == "function" for x in toks[max(0, j - 16):j]):
            names.add(t.text)  # std::function<...> handler
        elif prev.kind == "ident" and prev.text in functor_classes:
            names.add(t.text)  # Functor handler(...)
    return names, functor_classes


def is_handler(arg, names, functor_classes):
    """Whether an argument of addAction or QShortcut is a handler (so it must be guarded)."""
    if not arg or is_guarded(arg) or is_qt_member(arg):
        return False
    first = arg[0].text
    if first == "[":
        return True
    if first == "&" and len(arg) >= 4 and arg[2].text == "::":
        return True
    flat = "".join(t.text for t in arg)
    if re.match(r"(SLOT|std::bind|std::mem_fn|std::function|std::bind_front)\b", flat):
        return True
    if arg[0].kind == "ident" and first in functor_classes and len(arg) > 1 and arg[1].text in ("(", "{"):
        return True
    return len(arg) == 1 and first in names


def check_text(raw, name="<text>"):
    """The problems of one source text, as 'name:line: ...'."""
    if not any(c in raw for c in CALLS):
        return []
    toks = tokens(raw)
    names, functor_classes = None, None
    problems = []

    def report(call, arg):
        problems.append(f"{name}:{call.line}: handler not Guarded: {text_of(arg)[:80]}")

    for i, t in enumerate(toks):
        if t.kind != "ident" or t.text not in CALLS or i + 1 >= len(toks):
            continue
        if t.text == "QShortcut" and toks[i + 1].kind == "ident" and i + 2 < len(toks) and toks[i + 2].text == "(":
            i += 1  # a variable's constructor: QShortcut shortcut(...)
        elif toks[i + 1].text != "(":
            continue
        if t.text != "QShortcut" and is_declaration(toks, i):
            continue
        args, _ = arguments(toks, i + 1)
        if t.text == "connect":
            if len(args) < 3:
                continue
            handler = args[3] if len(args) >= 4 else args[2]
            if not is_guarded(handler) and not is_qt_member(handler):
                report(t, handler)
        elif t.text in ("singleShot", "callOnTimeout"):
            if not args or (t.text == "singleShot" and is_zero_delay(args[0])):
                continue
            while len(args) > 1 and is_connection_type(args[-1]):
                args = args[:-1]
            handler = args[-1]
            if not is_guarded(handler) and not is_qt_member(handler):
                report(t, handler)
        else:  # addAction, QShortcut
            if names is None:
                names, functor_classes = handler_names(toks)
            for arg in args[1:]:
                if is_handler(arg, names, functor_classes):
                    report(t, arg)
    return problems


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    folders = sys.argv[2:] or FOLDERS
    problems = []
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                problems += check_text(path.read_text(encoding="utf-8"), str(path.relative_to(root)))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} handler(s) bypass the exception boundary: wrap them in Guarded() (SignalGuard.h)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
