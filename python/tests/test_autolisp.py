"""The autolisp reading in Python: tokens(syntax="autolisp") are the C
library's, and the Pygments lexer reads AutoLISP so by default."""

import os
import subprocess
import unittest
from pathlib import Path

import lspcolor
from support import corpus_files, generated_texts

try:
    from pygments.lexers import get_lexer_by_name
    from pygments.token import Comment, Keyword, Name, Number, Operator, Punctuation, String, Whitespace
    from pygments.token import string_to_tokentype
    from pygments.util import OptionError
except ImportError as missing:  # the package works without Pygments; its lexer does not
    raise unittest.SkipTest(f"no Pygments ({missing}): apt-get install python3-pygments")

from lspcolor.lexer import AutoLispLexer

TOKEN_DUMP = os.environ.get("LSPCOLOR_TOKEN_DUMP", "")


def dumped_tokens(files):
    """The C library's autolisp tokens of `files`, by the tool that prints
    them: for each file a list of (kind, start, end, depth)."""
    if not TOKEN_DUMP or not Path(TOKEN_DUMP).is_file():
        raise unittest.SkipTest(f"no token dump tool (LSPCOLOR_TOKEN_DUMP={TOKEN_DUMP!r})")
    done = subprocess.run([TOKEN_DUMP, "syntax=autolisp", *map(str, files)], capture_output=True, check=True)
    tokens = {}
    current = None
    for line in done.stdout.split(b"\n"):
        if line.startswith(b"file "):
            current = tokens.setdefault(line[5:].decode("utf-8", "surrogateescape"), [])
        elif line:
            kind, start, end, depth = line.split(b" ")
            current.append((kind.decode(), int(start), int(end), int(depth)))
    return tokens


class AutolispTokens(unittest.TestCase):
    def test_every_corpus_file_gives_the_c_librarys_tokens(self):
        files = corpus_files()
        for first in range(0, len(files), 300):
            batch = files[first:first + 300]
            native = dumped_tokens(batch)
            for path in batch:
                ours = [(t.kind, t.start, t.end, t.depth) for t in lspcolor.tokens(path.read_bytes(), syntax="autolisp")]
                self.assertEqual(ours, native[str(path)], str(path))

    def test_token_arrays_hold_the_same_tokens(self):
        source = b'(defun c:x (/ a) (princ "a\\n") (setq a 1.5)) ; c\n((b))'
        tokens = lspcolor.tokens(source, syntax="autolisp")
        arrays = lspcolor.token_arrays(source, syntax="autolisp")
        self.assertEqual(list(arrays.starts), [t.start for t in tokens])
        self.assertEqual(list(arrays.ends), [t.end for t in tokens])
        self.assertEqual([lspcolor.KINDS[k] for k in arrays.kinds], [t.kind for t in tokens])
        self.assertEqual(list(arrays.depths), [t.depth for t in tokens])

    def test_kinds_and_depths_by_their_names(self):
        named = [(t.kind, t.depth) for t in lspcolor.tokens("(defun f (x) T)", syntax="autolisp")]
        self.assertEqual(named, [("parenthesis", 1), ("keyword", 0), ("plain", 0), ("definition", 0), ("plain", 0),
                                 ("parenthesis", 2), ("symbol", 0), ("parenthesis", 2), ("plain", 0),
                                 ("constant", 0), ("parenthesis", 1)])
        kind, start, end = lspcolor.tokens("x", syntax="autolisp")[0]  # still three to unpack
        self.assertEqual((kind, start, end), ("symbol", 0, 1))


class AutolispLexer(unittest.TestCase):
    def types(self, text, **options):
        return [(str(kind), value) for _, kind, value in AutoLispLexer(**options).get_tokens_unprocessed(text)]

    def test_reads_autolisp_by_default_with_the_tables_types(self):
        text = '(defun c:Go (/ n) ;| b |;\n  (setq n 2.5 s "a\\nb") (Write-Line s) nil \'x)'
        self.assertEqual(self.types(text), [
            (str(Punctuation), "("), (str(Name.Builtin), "defun"), (str(Whitespace), " "),
            (str(Name.Function), "c:Go"), (str(Whitespace), " "), (str(Punctuation), "("),
            (str(Name.Builtin), "/"), (str(Whitespace), " "), (str(Name), "n"), (str(Punctuation), ")"),
            (str(Whitespace), " "), (str(Comment.Multiline), ";| b |;"), (str(Whitespace), "\n"),
            (str(Whitespace), "  "), (str(Punctuation), "("), (str(Name.Builtin), "setq"), (str(Whitespace), " "),
            (str(Name), "n"), (str(Whitespace), " "), (str(Number.Float), "2.5"), (str(Whitespace), " "),
            (str(Name), "s"), (str(Whitespace), " "), (str(String.Double), '"a'), (str(String.Escape), "\\n"),
            (str(String.Double), 'b"'), (str(Punctuation), ")"), (str(Whitespace), " "), (str(Punctuation), "("),
            (str(Name.Builtin), "Write-Line"), (str(Whitespace), " "), (str(Name), "s"), (str(Punctuation), ")"),
            (str(Whitespace), " "), (str(Keyword.Constant), "nil"), (str(Whitespace), " "), (str(Operator), "'"),
            (str(Name), "x"), (str(Punctuation), ")")])

    def test_each_kind_has_the_type_the_library_names(self):
        text = "(defun f (x) (princ \"\\101\") 1 2.0 T ;c\n ;|b|; '(a . b))"
        lexer = AutoLispLexer()
        by_kind = {t.kind: text.encode()[t.start:t.end].decode() for t in lspcolor.tokens(text.encode(), syntax="autolisp")}
        types = dict((value, kind) for _, kind, value in lexer.get_tokens_unprocessed(text))
        for kind, type_name in zip(lspcolor.KINDS, lspcolor.KIND_TYPES):
            if kind in by_kind and kind not in ("plain", "line-end"):
                self.assertEqual(types[by_kind[kind]], string_to_tokentype(type_name), kind)

    def test_classic_on_request(self):
        self.assertEqual(self.types("write-line", syntax="classic"),
                         [(str(Name.Builtin), "write"), (str(Operator), "-"), (str(Name.Builtin), "line")])
        self.assertEqual(self.types("write-line"), [(str(Name.Builtin), "write-line")])

    def test_a_refused_reading_is_an_option_error(self):
        with self.assertRaises(OptionError):
            AutoLispLexer(syntax="lisp")
        with self.assertRaises(OptionError):
            get_lexer_by_name("autolisp", syntax="AUTOLISP")

    def test_values_join_to_the_text(self):
        texts = list(generated_texts(200))
        try:
            texts += [path.read_bytes().decode("utf-8", "surrogateescape") for path in corpus_files()[::7]]
        except unittest.SkipTest:
            pass
        lexer = AutoLispLexer()
        for text in texts:
            self.assertEqual("".join(value for _, _, value in lexer.get_tokens_unprocessed(text)), text)


if __name__ == "__main__":
    unittest.main()
