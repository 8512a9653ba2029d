"""Every allocation the module makes, failed in turn: a MemoryError (or the
result, when what failed was not needed), never a crash, a leak or a
reference left behind. CPython's own failing allocator (_testcapi's
set_nomemory) fails the one allocation asked; it is a test module of the
interpreter, so the package itself holds no such hook. Each case runs in
a child, so that a crash is seen as one."""

import subprocess
import sys
import textwrap
import unittest

try:
    import _testcapi  # noqa: F401
except ImportError:
    raise unittest.SkipTest("no _testcapi in this Python (Debian: libpython3.11-stdlib has it)")

# What each child shares: each allocation from the first to the `last`
# failed alone while `run` runs, then what it says.
FAIL_EACH = """
import gc, sys, _testcapi
import lspcolor
from lspcolor import _lspcolor

# Tuples of `size` items kept, so that the interpreter's free list of
# such tuples is empty and a new one is allocated, which may then fail.
kept = []
def drain_tuples(size, count):
    kept.extend(tuple([number] * size) for number in range(count))

def fail_each(run, last, tuple_size=None):
    outcomes = set()
    if tuple_size is not None:
        drain_tuples(tuple_size, 2100)
    for number in range(last):
        if tuple_size is not None:
            drain_tuples(tuple_size, 50)
        _testcapi.set_nomemory(number, number + 1)
        try:
            run()
            outcome = "done"
        except MemoryError:
            outcome = "MemoryError"
        finally:
            _testcapi.remove_mem_hooks()
        outcomes.add(outcome)
    return sorted(outcomes)
"""


def run_child(code):
    done = subprocess.run([sys.executable, "-c", FAIL_EACH + textwrap.dedent(code)], capture_output=True, text=True,
                          check=False, timeout=600)
    return done


class EachAllocationFailed(unittest.TestCase):
    def check(self, code, expected):
        done = run_child(code)
        self.assertEqual(done.returncode, 0, f"the child ended with {done.returncode}:\n{done.stderr[-3000:]}")
        self.assertEqual(done.stdout.split("\n")[-2], expected, done.stdout + done.stderr)

    def test_the_conversions(self):
        # Offsets past the cached small ints, so that each one is made.
        self.check("""
            text = b"x" * 300 + b" (setq a 1) ; c\\n" * 5
            for convert in (lambda: lspcolor.tokens(text), lambda: lspcolor.tokens(text.decode() + "é"),
                            lambda: lspcolor.token_arrays(text), lambda: lspcolor.lines(text.decode(), keywords="any-case"),
                            lambda: lspcolor.page(text, name=b"x", palette="dark", markup="class")):
                assert fail_each(convert, 400) == ["MemoryError", "done"]
            print("held")
        """, "held")

    def test_the_token_array_is_let_go(self):
        # The library's array of a text of 1 M tokens (24 MB) is let go
        # whichever object of the list failed: the process grows by none.
        self.check("""
            text = b"x" * 300 + b" (" * (1 << 19)
            def resident():
                return int(open("/proc/self/statm").read().split()[1]) * 4096
            fail_each(lambda: lspcolor.tokens(text), 40)
            before = resident()
            assert fail_each(lambda: lspcolor.tokens(text), 40) == ["MemoryError"]
            grown = resident() - before
            print("grown by", grown >> 20, "MB")
            print("held" if grown < (100 << 20) else "leaked")
        """, "held")

    def test_the_lexer_keeps_its_references(self):
        # The types given are objects of the test's own, whose counts tell
        # a reference kept; the tuples are kept, so each is made anew.
        self.check("""
            types = tuple(type(f"Kind{k}", (), {})() for k in range(len(_lspcolor.LEX_KINDS)))
            counts = [sys.getrefcount(t) for t in types]
            settings = _lspcolor._settings()
            def lex(text):
                # Each tuple kept (so each is made anew), and each taken apart
                # as it comes, as Pygments does: a value left out crashes there.
                tokens = list(_lspcolor._lex(text, types, settings))
                assert "".join(value for _, _, value in tokens) == text
                assert "".join(value for _, _, value in _lspcolor._lex(text, types, settings)) == text
            for text in ["x" * 300 + " (setq a \\"s\\") ; c\\n;| b |;\\n" * 10 + "\\0rest",
                         "a\\udc80b (setq é 1)" * 20]:
                assert fail_each(lambda: lex(text), 600) == ["MemoryError", "done"]
            gc.collect()
            print("held" if [sys.getrefcount(t) for t in types] == counts else "references kept")
        """, "held")

    def test_the_module_made_anew(self):
        # A new instance of the extension module (as a subinterpreter would
        # make one), each allocation of its making failed in turn.
        self.check("""
            import _imp, types
            # What the import system hands the extension loader: the
            # module's name and the file it comes from.
            where = types.SimpleNamespace(name="lspcolor._lspcolor", origin=lspcolor._lspcolor.__file__)
            def make():
                module = _imp.create_dynamic(where)
                _imp.exec_dynamic(module)
                assert module.lines("(car x)") == lspcolor.lines("(car x)")
            # The settings' names are a tuple as long as the table.
            assert fail_each(make, 400, tuple_size=len(lspcolor.SETTINGS)) == ["MemoryError", "done"]
            print("held")
        """, "held")


if __name__ == "__main__":
    unittest.main()
