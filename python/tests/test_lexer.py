"""The Pygments lexer: found by name, file name and text; its values are
the text; each type is the kind the page colours the text as."""

import gc
import os
import random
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
    from pygments.lexers import (find_lexer_class, find_lexer_class_for_filename, get_all_lexers,
                                 get_lexer_by_name, get_lexer_for_filename, get_lexer_for_mimetype, guess_lexer,
                                 guess_lexer_for_filename)
    from pygments.lexers.lisp import NewLispLexer
    from pygments.token import Comment, Error, Name, Number, Operator, Punctuation, String, Whitespace, _TokenType
    from pygments.util import ClassNotFound, OptionError
except ImportError as missing:  # the package works without Pygments; its lexer does not
    raise unittest.SkipTest(f"no Pygments ({missing}): apt-get install python3-pygments")

from lspcolor import _lspcolor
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


# The classic reading's: each type within the kind the page gives its
# text (the autolisp reading's, the library's own types, are checked in
# test_autolisp.py).
class ValuesAndKinds(unittest.TestCase):
    def check(self, text, lexer=None, **settings):
        lexer = lexer or AutoLispLexer(syntax="classic", **settings)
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
        classic = AutoLispLexer(syntax="classic")
        exact = {value: token_type for _, token_type, value in classic.get_tokens_unprocessed("(SETQ a 1)")}
        any_case = {value: token_type for _, token_type, value in
                    AutoLispLexer(syntax="classic", keywords="any-case").get_tokens_unprocessed("(SETQ a 1)")}
        self.assertEqual((exact["SETQ"], any_case["SETQ"]), (Name, Name.Builtin))
        # Refused values, settings that do not go together, settings spelt
        # otherwise: Pygments' OptionError, in the library's words.
        for options, said in [
            ({"keywords": "loud"}, "AutoLISP lexer: keywords is 'loud', which is neither exact nor any-case"),
            ({"keywords": 1}, "AutoLISP lexer: AutoLispLexer(): the setting keywords must be a str, not int"),
            ({"palette": "dark"}, "AutoLISP lexer: palette is 'dark', which needs markup='class'"),
            ({"block_comments": "on"}, "AutoLISP lexer: no option 'block_comments'; the setting is 'blockComments'"),
            ({"Keywords": "any-case"}, "AutoLISP lexer: no option 'Keywords'; the setting is 'keywords'"),
            ({"line-numbers": "on"}, "AutoLISP lexer: no option 'line-numbers'; the setting is 'lineNumbers'"),
        ]:
            with self.subTest(options=options):
                with self.assertRaises(OptionError) as caught:
                    AutoLispLexer(**options)
                self.assertTrue(str(caught.exception).startswith(said), str(caught.exception))
        self.assertIn(", ".join(lspcolor.SETTINGS), str(caught.exception))
        # Options of Pygments' formatters, which pygmentize gives the lexer too, pass.
        lexer = AutoLispLexer(full=True, style="emacs", blockComments="on")
        self.assertEqual(lexer.options["style"], "emacs")
        self.assertIn((Comment.Multiline, "|;"), list(lexer.get_tokens(";| b\n|;")))

    def test_surrogates_and_the_rest_after_a_nul(self):
        for text in ["a\udc80b (setq x 1)", "\ud800", "(car x)\0(cdr y)\n", "\0"]:
            with self.subTest(text=text):
                self.check(text)


class TheIterator(unittest.TestCase):
    def test_the_collector_sees_what_it_holds(self):
        types = tuple(type(f"Kind{k}", (), {}) for k in range(len(_lspcolor.LEX_KINDS)))
        tokens = _lspcolor._lex("(setq a 1)", types, _lspcolor._settings())
        first = next(tokens)
        referents = gc.get_referents(tokens)
        for held in (type(tokens), types, first):
            self.assertTrue(any(referent is held for referent in referents), held)

    def test_types_one_a_kind(self):
        settings = _lspcolor._settings()
        for count in (len(_lspcolor.LEX_KINDS) - 1, len(_lspcolor.LEX_KINDS) + 1, 0):
            with self.subTest(count=count):
                with self.assertRaises(ValueError) as caught:
                    _lspcolor._lex("(car x)", (Name,) * count, settings)
                self.assertEqual(str(caught.exception),
                                 f"_lex(): {len(_lspcolor.LEX_KINDS)} types needed, one a lexer kind")


# Pygments' own checks of every lexer (its tests/test_basic_api.py), for
# this one: the class's attributes, a round trip of random text, the basic
# options, and the names by which Pygments finds it.
RANDOM_TEXT = "".join(random.Random(1).sample([chr(code) for code in range(33, 128)] * 5, 95 * 5)) + "\n"


class PygmentsBasicApi(unittest.TestCase):
    def test_the_class(self):
        self.assertIs(type(AutoLispLexer.name), str)
        for attribute in ("aliases", "filenames", "alias_filenames", "mimetypes"):
            self.assertIs(type(getattr(AutoLispLexer, attribute)), list, attribute)
        self.assertTrue(all(alias == alias.lower() for alias in AutoLispLexer.aliases))
        self.assertIsInstance(AutoLispLexer.url, str)
        self.assertTrue(AutoLispLexer.url.startswith("https://"))
        self.assertRegex(AutoLispLexer.version_added, r"^\d+\.\d+\.\d+$")
        for text in ("abc", ".abc", RANDOM_TEXT, ""):
            score = AutoLispLexer.analyse_text(text)
            self.assertTrue(isinstance(score, float) and 0.0 <= score <= 1.0, (text, score))

    def test_random_text_comes_back(self):
        tokens = list(AutoLispLexer().get_tokens(RANDOM_TEXT))
        for token in tokens:
            self.assertIsInstance(token, tuple)
            self.assertIsInstance(token[0], _TokenType)
            self.assertIsInstance(token[1], str)
        self.assertEqual("".join(value for _, value in tokens), RANDOM_TEXT)

    def test_the_basic_options(self):
        # (options, text, what the values put together are)
        cases = [({"stripnl": False}, "a\nb", "a\nb\n"), ({"stripnl": False}, "\n\n\n", "\n\n\n"),
                 ({"stripall": True}, "   \n  b\n\n\n", "b\n"), ({"ensurenl": False}, "a\nb", "a\nb"),
                 ({"ensurenl": False, "stripall": True}, "a\nb\n\n", "a\nb"),
                 ({"tabsize": 4}, "(car\tx)\n", "(car    x)\n"), ({}, "\n\n(car x)\n\n", "(car x)\n"),
                 ({"encoding": "latin-1"}, '(princ "\xe9")'.encode("latin-1"), '(princ "\xe9")\n'),
                 ({"encoding": "utf-8"}, '\ufeff(princ "\xe9")'.encode("utf-8"), '(princ "\xe9")\n'),
                 ({"encoding": "guess"}, '(princ "\xe9")'.encode("utf-8"), '(princ "\xe9")\n')]
        for options, text, expected in cases:
            with self.subTest(options=options, text=text):
                tokens = list(AutoLispLexer(**options).get_tokens(text))
                self.assertEqual("".join(value for _, value in tokens), expected)
        strings = [value for token_type, value in AutoLispLexer(encoding="latin-1").get_tokens(b'(princ "\xe9")')
                   if token_type is String.Double]
        self.assertEqual(strings, ['"\xe9"'])

    def test_found_by_its_names_alone(self):
        for find, argument in [(get_lexer_by_name, "autolisp"), (get_lexer_for_filename, "x.lsp"),
                               (get_lexer_for_mimetype, "text/x-autolisp"),
                               (guess_lexer_for_filename, "x.lsp"), (guess_lexer_for_filename, "x.LSP")]:
            with self.subTest(find=find.__name__, argument=argument):
                found = find(argument, "(car x)", opt="val") if find is guess_lexer_for_filename else \
                    find(argument, opt="val")
                self.assertIsInstance(found, AutoLispLexer)
                self.assertEqual(found.options["opt"], "val")
        self.assertIs(find_lexer_class(AutoLispLexer.name), AutoLispLexer)
        # Its name, aliases and mime types are no other lexer's.
        others = [lexer for lexer in get_all_lexers() if lexer[0] != AutoLispLexer.name]
        self.assertEqual(len(others), len(list(get_all_lexers())) - 1)
        for name, aliases, _, mimetypes in others:
            self.assertFalse(set(aliases) & set(AutoLispLexer.aliases), name)
            self.assertFalse(set(mimetypes) & set(AutoLispLexer.mimetypes), name)
        self.assertEqual(len(set(AutoLispLexer.aliases)), len(AutoLispLexer.aliases))


# Small programs of each Lisp, written for these tests, and what the
# lexer's score must be for each.
LISPS = {
    "autolisp": '(defun c:hello () (princ "hi") (princ))\n',
    "autolisp-visual": "(vl-load-com)\n(setq doc (vla-get-activedocument (vlax-get-acad-object)))\n",
    "autolisp-block-comment": ";| Labels a point.\n|;\n(setq p (getpoint \"\\nPoint: \"))\n",
    "autolisp-one-mark": '(setq p (getpoint "\\nPoint: "))\n',
    "common-lisp": "(defun square (x)\n  (* x x))\n(format t \"~a~%\" (square 3))\n(princ)\n",
    "emacs-lisp": "(defun my-save ()\n  (interactive)\n  (command \"save\")\n  (message \"saved\"))\n"
                  "(provide 'my-save)\n",
    "newlisp-script": "#!/usr/bin/env newlisp\n(setq x 2)\n(println (* x x))\n(exit)\n",
    "newlisp": "(context 'GEO)\n(define (area r) (mul 3.14159 r r))\n(context MAIN)\n",
    "scheme": "(define (fact n)\n  (if (= n 0) 1 (* n (fact (- n 1)))))\n(display (fact 5))\n",
    "clojure": "(ns hello.core)\n(defn -main [& args]\n  (println \"Hello\"))\n",
}


class OtherLispsAreLeftAlone(unittest.TestCase):
    def test_scores(self):
        # (sample, lowest score, highest score)
        for name, low, high in [("autolisp", 0.9, 0.9), ("autolisp-visual", 0.9, 0.9),
                                ("autolisp-block-comment", 0.9, 0.9), ("autolisp-one-mark", 0.5, 0.5),
                                ("common-lisp", 0.01, 0.01), ("emacs-lisp", 0.01, 0.01), ("clojure", 0.01, 0.01),
                                ("newlisp-script", 0.0, 0.0), ("newlisp", 0.0, 0.0), ("scheme", 0.0, 0.0)]:
            with self.subTest(name=name):
                score = AutoLispLexer.analyse_text(LISPS[name])
                self.assertTrue(low <= score <= high, score)

    def test_guessed_lexers(self):
        # (sample, the lexer picked for x.lsp with that text)
        for name, expected in [("autolisp", AutoLispLexer), ("autolisp-one-mark", AutoLispLexer),
                               ("common-lisp", AutoLispLexer), ("newlisp-script", NewLispLexer),
                               ("newlisp", NewLispLexer)]:
            with self.subTest(name=name):
                self.assertIsInstance(guess_lexer_for_filename("x.lsp", LISPS[name]), expected)
                self.assertIsInstance(get_lexer_for_filename("x.lsp", LISPS[name]), expected)
        # Without a file name, other Lisps are not taken for AutoLISP.
        for name in ("common-lisp", "emacs-lisp", "clojure", "newlisp-script", "newlisp", "scheme"):
            with self.subTest(name=name):
                try:
                    guessed = guess_lexer(LISPS[name])
                except ClassNotFound:
                    continue
                self.assertNotIsInstance(guessed, AutoLispLexer)
        self.assertIsInstance(guess_lexer(LISPS["autolisp"]), AutoLispLexer)

    def test_every_corpus_file_is_taken(self):
        scores = {}
        for path in corpus_files():
            text = decoded(path.read_bytes())
            with self.subTest(path=path.name):
                self.assertIsInstance(guess_lexer_for_filename(path.name, text), AutoLispLexer)
            score = AutoLispLexer.analyse_text(text)
            scores[score] = scores.get(score, 0) + 1
        self.assertGreater(scores.get(0.9, 0), len(corpus_files()) / 2, scores)

    def test_pygmentize_by_name_and_by_text(self):
        pygmentize = [sys.executable, "-m", "pygments"]
        with tempfile.TemporaryDirectory() as temp:
            # -N looks at the name alone: every *.lsp is AutoLISP's.
            files = [path for path in corpus_files()[:20]]
            said = subprocess.run(pygmentize + ["-N", files[0]], capture_output=True, text=True, check=True)
            self.assertEqual(said.stdout, "autolisp\n")
            for name, expected in [("newlisp-script", "Token.Keyword\t'println'"),
                                   ("newlisp", "Token.Keyword\t'define'"),
                                   ("autolisp", "Token.Name.Builtin\t'defun'")]:
                with self.subTest(name=name):
                    path = Path(temp) / "x.lsp"
                    path.write_text(LISPS[name])
                    said = subprocess.run(pygmentize + ["-N", path], capture_output=True, text=True, check=True)
                    self.assertEqual(said.stdout, "autolisp\n")
                    raw = subprocess.run(pygmentize + ["-f", "raw", path], capture_output=True, text=True,
                                         check=True)
                    self.assertIn(expected, raw.stdout)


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
        # NewLisp's own text is NewLisp's: both score 0 there, and this
        # lexer's *.lsp is an alias file name.
        for name, code, expected in [("x.lsp", self.AUTOLISP, AutoLispLexer), ("X.LSP", self.NEITHER, AutoLispLexer),
                                     ("x.lsp", self.NEITHER, AutoLispLexer), ("x.lsp", self.NEWLISP, NewLispLexer),
                                     ("X.LSP", self.NEWLISP, AutoLispLexer)]:
            with self.subTest(name=name, code=code):
                self.assertIsInstance(guess_lexer_for_filename(name, code), expected)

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

    def test_pygmentize_says_what_it_refuses(self):
        # One line on standard error, no traceback, status 1; the file is read
        # through its name (-l) and through guessing alike.
        pygmentize = [sys.executable, "-m", "pygments"]
        with tempfile.TemporaryDirectory() as temp:
            path = Path(temp) / "x.lsp"
            path.write_text(self.AUTOLISP)
            for option, said in [("keywords=anycase", "keywords is 'anycase', which is neither exact nor any-case"),
                                 ("block_comments=on", "no option 'block_comments'; the setting is 'blockComments'"),
                                 ("palette=dark", "palette is 'dark', which needs markup='class'")]:
                for chosen in (["-l", "autolisp"], []):
                    with self.subTest(option=option, chosen=chosen):
                        done = subprocess.run(pygmentize + chosen + ["-f", "html", "-O", option, path],
                                              capture_output=True, text=True, check=False)
                        self.assertEqual((done.returncode, done.stdout), (1, ""))
                        self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                        self.assertTrue(done.stderr.startswith(f"Error: AutoLISP lexer: {said}"), done.stderr)
            # A formatter's options pass the lexer.
            done = subprocess.run(pygmentize + ["-f", "html", "-O", "full,style=emacs,keywords=any-case", path],
                                  capture_output=True, text=True, check=True)
            self.assertIn("<html", done.stdout)

    def test_highlight_makes_the_classes(self):
        html = highlight('(setq a "b") ; c\n', AutoLispLexer(), HtmlFormatter())
        for markup in ['<span class="nb">setq</span>', '<span class="s2">&quot;b&quot;</span>',
                       '<span class="c1">; c</span>', '<span class="p">(</span>']:
            self.assertIn(markup, html)


if __name__ == "__main__":
    unittest.main()
