#!/usr/bin/env python3
"""The check of unguarded signal handlers (cmake/GuardedConnects.py) over snippets:
each form of an unguarded handler is found on its line, guarded ones and
look-alikes in strings, comments and directives are not, and nothing in a
literal hides the code after it.

    python3 GuardedConnects_test.py <source root>
"""
import contextlib
import importlib.util
import io
import pathlib
import sys
import tempfile
import unittest

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
spec = importlib.util.spec_from_file_location("GuardedConnects", ROOT / "cmake" / "GuardedConnects.py")
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)


def flagged_lines(snippet):
    return [int(p.split(":")[1]) for p in check.check_text(snippet, "x.cpp")]


# Each form of unguarded handler, the handler on the snippet's last line.
UNGUARDED = {
    "lambda with a context": "connect(b, &QPushButton::clicked, this, [this] { save(); });",
    "lambda without a context": "connect(b, &QPushButton::clicked, [] { go(); });",
    "member-function pointer": "connect(b, &QPushButton::clicked, this, &TForm::save);",
    "QObject::connect with a context": "QObject::connect(b, &QPushButton::clicked, ctx, [] { go(); });",
    "connection type after the lambda": "connect(a, &QTimer::timeout, this, [] { go(); }, Qt::QueuedConnection);",
    "SIGNAL and SLOT": "connect(b, SIGNAL(clicked()), this, SLOT(save()));",
    "functor object": "connect(b, &QPushButton::clicked, this, Saver{this});",
    "std::function variable": "std::function<void()> f = [] {};\nconnect(b, &QPushButton::clicked, this, f);",
    "std::bind": "connect(b, &QPushButton::clicked, this, std::bind(&TForm::save, this));",
    "template arguments with a comma": "connect(s, qOverload<int, bool>(&TSpin::changed), this, [](int) {});",
    "singleShot with a lambda": "QTimer::singleShot(100, [] { go(); });",
    "singleShot with a receiver and a member": "QTimer::singleShot(100, this, &TForm::tick);",
    "singleShot with a receiver and SLOT": "QTimer::singleShot(100, this, SLOT(tick()));",
    "singleShot with a timer type": "QTimer::singleShot(100, Qt::PreciseTimer, this, [this] { tick(); });",
    "singleShot with a functor object": "QTimer::singleShot(delay, Ticker{});",
    "callOnTimeout with a lambda": "timer->callOnTimeout([this] { tick(); });",
    "callOnTimeout with a member and a type": "timer.callOnTimeout(this, &TForm::tick, Qt::QueuedConnection);",
    "addAction with a lambda": "menu->addAction(tr(\"X\"), this, [this] { run(); });",
    "addAction with a member": "menu->addAction(QStringLiteral(\"X\"), this, &TForm::run);",
    "addAction with a lambda variable": "auto run = [this] { go(); };\nmenu->addAction(QStringLiteral(\"X\"), run);",
    "addAction with a shortcut after": "menu->addAction(text, [this] { go(); }, QKeySequence(Qt::Key_F5));",
    "addAction with a functor class": "struct Run { void operator()() const; };\nmenu->addAction(text, Run{});",
    "QShortcut with a lambda": "new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { edit(); });",
    "QShortcut variable": "QShortcut shortcut(QKeySequence(Qt::Key_F2), this, [this] { edit(); });",
    "after a digit separator": "const int n = 100'000;\nconnect(b, &QPushButton::clicked, [] { go(); });",
    "after a quote character": "const QChar q = '\\'';\nconnect(b, &QPushButton::clicked, [] { go(); });",
    "after a raw string with a quote and a parenthesis": "auto s = R\"d(a \")\" b)d\";\nconnect(b, &QPushButton::clicked, [] {});",
    "after a block comment over lines": "/* it's\n done */\nconnect(b, &QPushButton::clicked, [] {});",
}

# Guarded handlers, Qt's own members, queued single shots, declarations and
# look-alikes: none is reported.
FINE = {
    "guarded lambda": "connect(b, &QPushButton::clicked, this, Guarded([this] { save(); }));",
    "guarded member": "connect(b, &QPushButton::clicked, this, Guarded(this, &TForm::save));",
    "Qt's own member": "connect(b, &QPushButton::clicked, this, &QDialog::accept);",
    "guarded single shot": "QTimer::singleShot(100, this, Guarded([this] { tick(); }));",
    "single shot of Qt's member": "QTimer::singleShot(100, this, &QWidget::close);",
    "zero delay": "QTimer::singleShot(0, this, [this] { x(); });\nQTimer::singleShot(0ms, [] {});",
    "guarded callOnTimeout": "timer->callOnTimeout(this, Guarded([this] { tick(); }), Qt::QueuedConnection);",
    "guarded addAction": "menu->addAction(text, this, Guarded([this] { run(); }));",
    "addAction without a handler": "menu->addAction(icon, caption);\nmenu->addAction(text, QKeySequence::Save);\naddAction(a);",
    "guarded QShortcut": "new QShortcut(QKeySequence(Qt::Key_F2), this, Guarded([this] { edit(); }));",
    "in a string": "auto s = QStringLiteral(\"connect(a, &A::b, [] {})\");",
    "in a raw string": "auto s = R\"x(QTimer::singleShot(5, [] {});\n)\" connect(a, b, [] {}))x\";",
    "in a character literal": "auto c = u'(';",
    "in comments": "// connect(a, &A::b, [] {});\n/* QTimer::singleShot(5, [] {}); */",
    "in a directive": "#define LATER(f) QTimer::singleShot(5, \\\n    f)\n",
    "declarations": "bool connect(QObject *a, const char *s, QObject *b, const char *m);\n"
                    "QMetaObject::Connection TX::connect(A a, B b, C c, D d)\n{ return {}; }\n"
                    "QAction *addAction(const QString &text, std::function<void()> f);",
    "other names": "disconnect(b, &QPushButton::clicked, this, nullptr);\nreconnect(a, b, [] {});",
}


class GuardedConnects(unittest.TestCase):
    def test_every_form_of_unguarded_handler_is_found_on_its_line(self):
        for name, snippet in UNGUARDED.items():
            with self.subTest(name):
                self.assertEqual(flagged_lines(snippet), [snippet.count("\n") + 1])

    def test_guarded_handlers_and_look_alikes_are_not_reported(self):
        for name, snippet in FINE.items():
            with self.subTest(name):
                self.assertEqual(check.check_text(snippet, "x.cpp"), [])

    def test_a_tree_with_one_unguarded_handler_fails_naming_file_and_line(self):
        with tempfile.TemporaryDirectory() as root:
            folder = pathlib.Path(root, "unit")
            folder.mkdir()
            (folder / "a.cpp").write_text("// 1'000 ok\nint n = 1'000;\n" + UNGUARDED["member-function pointer"] + "\n",
                                          encoding="utf-8")
            (folder / "b.h").write_text(FINE["guarded lambda"], encoding="utf-8")
            out = io.StringIO()
            sys.argv = ["GuardedConnects.py", root, "unit"]
            with contextlib.redirect_stdout(out):
                self.assertEqual(check.main(), 1)
            self.assertTrue(out.getvalue().startswith("unit/a.cpp:3: handler not Guarded: & TForm :: save\n"),
                            out.getvalue())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
