"""The Pygments lexer: found by name, file name and text; its values are
the text; each type is the kind the page colours the text as."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import lspcolor
from support import corpus_files, generated_texts

try:
    import pygments
    from pygments import highlight
    from pygments.formatters import HtmlFormatter
    from pygments.lexers import (find_lexer_class_for_filename, get_lexer_by_name, get_lexer_for_filename,
                                 get_lexer_for_mimetype, guess_lexer_for_filename)
    from pygments.lexers.lisp import NewLispLexer
    from pygments.token import Comment, Error, Name, Number, Operator, Punctuation, String, Whitespace
except ImportError as missing:  # the package works without Pygments; its lexer does not
    raise unittest.SkipTest(f"no Pygments ({missing}): apt-get install python3-pygments")

from lspcolor.lexer import AutoLispLexer

# Each Pygments type back to the page's kind; a type not here is wrong.
KIND_OF_TYPE = {
    Name: "plain",
    Whitespace: "plain",
    Name.Builtin: ("keyword", "hash"),
    Comment.Single: "comment",
    Comment.Multiline: "comment",
    String.Double: "string",
    Number: "number",
    Operator: "operator",
    Punctuation: "operator",
}


def page_kinds(text, **settings):
    """The kind the page gives each code point of `text` (up to a NUL)."""
    kinds = []
    for token in lspcolor.tokens(text.encode("utf-8", "surrogatepass"), **settings):
        piece = text.encode("utf-8", "surrogatepass")[token.start : token.end].decode("utf-8", "surrogatepass")
        kinds += [token.kind] * len(piece)
    return kinds


def decoded(data):
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("latin-1")


class ValuesAndKinds(unittest.TestCase):
    def check(self, text, lexer=None, **settings):
        lexer = lexer or AutoLispLexer(**settings)
        tokens = list(lexer.get_tokens_unprocessed(text))
        self.assertEqual("".join(value for _, _, value in tokens), text)
        at = 0
        for index, _, value in tokens:
            self.assertEqual(index, at)
            self.assertNotEqual(value, "")
            at += len(value)
        kinds = page_kinds(text, **settings)
        # Where the page's text ends: at a NUL (the rest an Error token) or
        # before a final end-of-file mark (the rest whitespace).
        cut = len(kinds)
        rest_type = Error if text[cut:cut + 1] == "\0" else Whitespace
        at = 0
        for index, token_type, value in tokens:
            if index >= cut:
                self.assertEqual((index, token_type, value), (cut, rest_type, text[cut:]))
                continue
            for offset, character in enumerate(value):
                kind = kinds[index + offset]
                if kind == "line-end":
                    self.assertEqual(token_type, Whitespace, repr(value))
                    self.assertIn(character, "\r\n")
                    continue
                self.assertIn(token_type, KIND_OF_TYPE, repr(value))
                self.assertIn(kind, KIND_OF_TYPE[token_type], (token_type, value))
        self.assertEqual(tokens[-1][0] == cut if tokens else False, cut < len(text))
        return tokens

    def test_what_the_page_leaves_out_comes_back_whole(self):
        # (text, the rest's start and type, or None when the page shows it all)
        cases = [
            ("(car x)\n\x1a", (8, Whitespace)),
            ("(car x)\x1a\r\n\x1a\n", (7, Whitespace)),
            ("(car x)\0(cdr y)\x1a", (7, Error)),
            ("(car \x1a x)\n", None),
            ("(car x)\x1a\r", None),
        ]
        for text, rest in cases:
            with self.subTest(text=text):
                tokens = self.check(text)
                if rest is None:
                    self.assertNotIn(tokens[-1][1], (Error,), tokens)
                    self.assertEqual(len(page_kinds(text)), len(text))
                else:
                    self.assertEqual(tokens[-1], (rest[0], rest[1], text[rest[0]:]))

    def test_every_corpus_file(self):
        for path in corpus_files():
            with self.subTest(path=path.name):
                self.check(decoded(path.read_bytes()))

    def test_generated_text(self):
        for text in generated_texts(2000, seed=5):
            with self.subTest(text=text[:50]):
                self.check(text)
                self.check(text, keywords="any-case")

    def test_tuples_let_go_or_kept(self):
        # The same tuples as those of a list that keeps them all, whether each
        # is unpacked and let go at once (as Pygments takes them), or some are
        # kept while the next ones come.
        lexer = AutoLispLexer()
        texts = list(generated_texts(500, seed=11)) + ["", "(", "a\udc80b (setq x 1)", "(car x)\0(cdr y)\n"]
        for text in texts:
            with self.subTest(text=text[:50]):
                kept_all = list(lexer.get_tokens_unprocessed(text))
                unpacked = [(index, token_type, value)
                            for index, token_type, value in lexer.get_tokens_unprocessed(text)]
                self.assertEqual(unpacked, kept_all)
                some_kept = []
                tokens = lexer.get_tokens_unprocessed(text)
                while True:
                    token = next(tokens, None)
                    if token is None:
                        break
                    # Every third kept; the others copied, the lexer's own let go.
                    some_kept.append(token if len(some_kept) % 3 == 0 else (*token,))
                    del token
                self.assertEqual(some_kept, kept_all)

    def test_what_pygments_passes_after_its_own_changes(self):
        # get_tokens strips and adds line ends and expands tabs first.
        for options in [{}, {"stripnl": False}, {"tabsize": 4}, {"ensurenl": False}, {"stripall": True}]:
            lexer = AutoLispLexer(**options)
            text = "\n\n(setq a\t\"b\") ; c\r\n\n"
            values = "".join(value for _, value in lexer.get_tokens(text))
            self.assertTrue(values.strip(), options)
            self.assertNotIn(Error, [token_type for token_type, _ in lexer.get_tokens(text)])

    def test_types(self):
        tokens = self.check('(defun c:x (/ a) (setq a "s") ;c\n;| b |;\n(+ 1 a) #)')
        typed = {(token_type, value) for _, token_type, value in tokens}
        for pair in [(Name.Builtin, "defun"), (Name.Builtin, "setq"), (Name.Builtin, "#"), (Name, "c:x"),
                     (String.Double, '"s"'), (Comment.Single, ";c"), (Comment.Multiline, ";| b |;"),
                     (Number, "1"), (Operator, "+"), (Punctuation, "("), (Punctuation, ")"), (Whitespace, "\n"),
                     (Whitespace, " ")]:
            self.assertIn(pair, typed)

    def test_settings_are_lexer_options(self):
        exact = {value: token_type for _, token_type, value in AutoLispLexer().get_tokens_unprocessed("(SETQ a 1)")}
        any_case = {value: token_type
                    for _, token_type, value in AutoLispLexer(keywords="any-case").get_tokens_unprocessed("(SETQ a 1)")}
        self.assertEqual((exact["SETQ"], any_case["SETQ"]), (Name, Name.Builtin))
        with self.assertRaises(ValueError) as caught:
            AutoLispLexer(keywords="loud")
        self.assertIn("keywords is 'loud', which is", str(caught.exception))

    def test_surrogates_and_the_rest_after_a_nul(self):
        for text in ["a\udc80b (setq x 1)", "\ud800", "(car x)\0(cdr y)\n", "\0"]:
            with self.subTest(text=text):
                self.check(text)


class FoundByPygments(unittest.TestCase):
    AUTOLISP = '(defun c:hello () (princ "hi") (princ))\n'
    NEWLISP = "(define (square x) (* x x))\n"
    NEITHER = "(car x)\n"

    def test_names_mime_types_and_files(self):
        for alias in AutoLispLexer.aliases:
            self.assertIsInstance(get_lexer_by_name(alias), AutoLispLexer, alias)
        for mime in AutoLispLexer.mimetypes:
            self.assertIsInstance(get_lexer_for_mimetype(mime), AutoLispLexer, mime)
        for name, code, expected in [
            ("X.LSP", None, AutoLispLexer), ("x.lsp", None, AutoLispLexer), ("dir/GRID.LSP", None, AutoLispLexer),
            ("x.lsp", self.AUTOLISP, AutoLispLexer), ("X.LSP", self.NEWLISP, AutoLispLexer),
            ("x.lsp", self.NEITHER, AutoLispLexer), ("x.lsp", self.NEWLISP, NewLispLexer),
            ("x.nl", self.AUTOLISP, NewLispLexer),
        ]:
            with self.subTest(name=name, code=code):
                self.assertIsInstance(get_lexer_for_filename(name, code), expected)
                self.assertIs(find_lexer_class_for_filename(name, code), expected)
        # NewLisp's own text too: both score 0 there and the priority decides.
        for name, code in [("x.lsp", self.AUTOLISP), ("X.LSP", self.NEITHER), ("x.lsp", self.NEITHER),
                           ("x.lsp", self.NEWLISP)]:
            with self.subTest(name=name, code=code):
                self.assertIsInstance(guess_lexer_for_filename(name, code), AutoLispLexer)

    def test_the_entry_point(self):
        from importlib.metadata import entry_points

        found = [point for point in entry_points(group="pygments.lexers") if point.value.startswith("lspcolor.")]
        self.assertEqual([point.load() for point in found], [AutoLispLexer])

    def test_pygmentize_picks_it(self):
        # "python -m pygments" is pygmentize run by this interpreter.
        pygmentize = [sys.executable, "-m", "pygments"]
        with tempfile.TemporaryDirectory() as temp:
            for name in ["x.lsp", "GRID.LSP"]:
                path = Path(temp) / name
                path.write_text(self.AUTOLISP)
                said = subprocess.run(pygmentize + ["-N", path], capture_output=True, text=True, check=True)
                self.assertEqual(said.stdout.strip(), "autolisp")
                html = subprocess.run(pygmentize + ["-f", "html", path], capture_output=True, text=True, check=True)
                self.assertIn('<span class="nb">defun</span>', html.stdout)
                self.assertIn('<span class="s2">&quot;hi&quot;</span>', html.stdout)

    def test_highlight_makes_the_classes(self):
        html = highlight('(setq a "b") ; c\n', AutoLispLexer(), HtmlFormatter())
        for markup in ['<span class="nb">setq</span>', '<span class="s2">&quot;b&quot;</span>',
                       '<span class="c1">; c</span>', '<span class="p">(</span>']:
            self.assertIn(markup, html)


if __name__ == "__main__":
    unittest.main()
