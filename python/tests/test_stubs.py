"""The type stubs: what the module really has (mypy's stubtest), and what
a type checker then says of code that uses it well and badly."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

try:
    import mypy.api
except ImportError:
    raise unittest.SkipTest("no mypy: apt-get install mypy")

# The lexer's base class is Pygments', which has no stubs: its attributes
# are not the package's to declare (the Sphinx extension holds the lexer too).
ALLOWED = ["lspcolor\\.lexer\\.Lexer\\..*", "lspcolor\\.(lexer\\.|sphinx\\._)AutoLispLexer\\.analyse_text"]

GOOD = """
from array import array
import lspcolor
page: bytes = lspcolor.page(b"(car x)", name=b"x.lsp", background=None, charset="auto")
text: str = lspcolor.page("(car x)", name="x.lsp", keywords="any-case")
lines: str = lspcolor.lines("(car x)")
first = lspcolor.tokens(b"(car x)")[0]
kind: str = first.kind
end: int = first.end
names: tuple[str, ...] = lspcolor.SETTINGS
arrays = lspcolor.token_arrays("(car x)", keywords="any-case")
starts: "array[int]" = arrays.starts
kind_name: str = lspcolor.KINDS[arrays.kinds[0]]
"""

# Each bad line, and what mypy must say of it.
BAD = [
    ('lspcolor.page(b"x", name="x")', "No overload variant"),
    ('n: int = lspcolor.lines("x")', "Incompatible types in assignment"),
    ('lspcolor.lines("x", keywords=1)', "No overload variant"),
    ('lspcolor.tokens(None)', "incompatible type"),
    ('lspcolor.tokens("x")[0].colour', "has no attribute"),
    ('lspcolor.token_arrays("x").starts.append("y")', "incompatible type"),
    ('lspcolor.token_arrays(1)', "incompatible type"),
]


class Stubs(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())
        (self.folder / "mypy.ini").write_text("[mypy]\nignore_missing_imports = True\ncache_dir = /dev/null\n")

    def tearDown(self):
        subprocess.run(["rm", "-rf", str(self.folder)], check=True)

    def test_the_stubs_are_the_module(self):
        (self.folder / "allowed.txt").write_text("\n".join(ALLOWED) + "\n")
        done = subprocess.run([sys.executable, "-m", "mypy.stubtest", "--mypy-config-file", "mypy.ini",
                               "--allowlist", "allowed.txt", "lspcolor"],
                              cwd=self.folder, capture_output=True, text=True, check=False, timeout=600)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def check(self, code):
        (self.folder / "use.py").write_text(textwrap.dedent(code))
        previous = os.getcwd()
        os.chdir(self.folder)
        try:
            return mypy.api.run(["--config-file", "mypy.ini", "--strict", "use.py"])
        finally:
            os.chdir(previous)

    def test_good_use_checks_and_bad_use_does_not(self):
        said, errors, status = self.check(GOOD)
        self.assertEqual(status, 0, said + errors)
        for line, expected in BAD:
            with self.subTest(line=line):
                said, errors, status = self.check("import lspcolor\n" + line + "\n")
                self.assertEqual(status, 1, said + errors)
                self.assertIn(expected, said)


if __name__ == "__main__":
    unittest.main()
