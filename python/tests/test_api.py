"""page, lines and tokens: the command's page, the settings by its names,
str and bytes, bad input, threads."""

import array
import gc
import os
import re
import resource
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

import lspcolor
from support import corpus_files, generated_texts, run_program

# Settings as keyword arguments and as the command's environment.
SETTING_CASES = [
    ({}, {}),
    ({"charset": "auto"}, {"LSPCOLOR_CHARSET": "auto"}),
    ({"charset": "windows-1252"}, {"LSPCOLOR_CHARSET": "windows-1252"}),
    ({"keywords": "any-case"}, {"LSPCOLOR_KEYWORDS": "any-case"}),
    ({"keywords": "exact", "charset": "utf-8"}, {"LSPCOLOR_KEYWORDS": "exact", "LSPCOLOR_CHARSET": "utf-8"}),
    ({"charset": None}, {}),
]


def lines_of(page):
    """The text between <PRE> and </PRE> of a page."""
    start = page.index(b"<PRE>\n") + len(b"<PRE>\n")
    return page[start : page.rindex(b"</PRE>\n")]


class ThePagesAreTheCommands(unittest.TestCase):
    def check_file(self, folder, name, text):
        (folder / name).write_bytes(text)
        for keywords, environment in SETTING_CASES:
            with self.subTest(name=name, settings=keywords):
                status, expected, _ = run_program(folder, name, environment)
                self.assertEqual(status, 0)
                self.assertEqual(lspcolor.page(text, name=name.encode(), **keywords), expected)
                self.assertEqual(lspcolor.lines(text, **keywords), lines_of(expected))

    def test_the_example_and_generated_text(self):
        example = Path(__file__).resolve().parents[2] / "examples" / "gridlbl.lsp"
        with tempfile.TemporaryDirectory() as temp:
            folder = Path(temp)
            if example.is_file():
                self.check_file(folder, "gridlbl.lsp", example.read_bytes())
            for number, text in enumerate(generated_texts(40)):
                self.check_file(folder, f"gen{number}.lsp", text.encode("utf-8"))

    def test_every_corpus_file(self):
        # Copies, so that the command never holds the shared files.
        with tempfile.TemporaryDirectory() as temp:
            folder = Path(temp)
            for path in corpus_files():
                text = path.read_bytes()
                (folder / path.name).write_bytes(text)
                status, expected, _ = run_program(folder, path.name, {"LSPCOLOR_CHARSET": "auto"})
                self.assertEqual(status, 0, path)
                self.assertEqual(lspcolor.page(text, name=path.name.encode(), charset="auto"), expected, path)
                (folder / path.name).unlink()

    def test_a_background(self):
        page = lspcolor.page(b"(car x)", name=b"a.lsp", background=b"paper.gif")
        self.assertIn(b"paper.gif", page)
        self.assertEqual(lspcolor.page(b"(car x)", name=b"a.lsp", background=None),
                         lspcolor.page(b"(car x)", name=b"a.lsp", background=b""))


class TextInTextOut(unittest.TestCase):
    def test_str_gives_the_pages_bytes_as_utf8(self):
        texts = list(generated_texts(200, seed=7))
        texts += [path.read_bytes().decode("utf-8") for path in corpus_files() if is_utf8(path.read_bytes())]
        for text in texts:
            with self.subTest(text=text[:40]):
                # What the library makes of the text's UTF-8: no character replaced.
                source = text.encode("utf-8")
                page = lspcolor.page(text, name="é.lsp", background="bg.gif", keywords="any-case")
                self.assertEqual(page.encode("utf-8"),
                                 lspcolor.page(source, name="é.lsp".encode(), background=b"bg.gif", keywords="any-case"))
                self.assertNotIn("\ufffd", page)
                self.assertEqual(lspcolor.lines(text).encode("utf-8"), lspcolor.lines(source))

    def test_offsets_in_code_points_cover_the_same_text(self):
        for text in list(generated_texts(300, seed=11)) + ["", "é批😀", "(setq 批 \"😀\") ; é\r\n"]:
            with self.subTest(text=text[:40]):
                source = text.encode("utf-8")
                by_bytes = lspcolor.tokens(source)
                by_code_points = lspcolor.tokens(text)
                self.assertEqual([token.kind for token in by_code_points], [token.kind for token in by_bytes])
                for byte_token, text_token in zip(by_bytes, by_code_points):
                    self.assertEqual(text[text_token.start : text_token.end],
                                     source[byte_token.start : byte_token.end].decode("utf-8"))
                covered = text.split("\0")[0]
                self.assertEqual(by_code_points[-1].end if by_code_points else 0, len(covered))

    def test_token_kinds_and_fields(self):
        first = lspcolor.tokens('(setq s "x") ; c\n')
        self.assertEqual([(t.kind, t.start, t.end) for t in first],
                         [("operator", 0, 1), ("keyword", 1, 5), ("plain", 5, 8), ("string", 8, 11),
                          ("operator", 11, 12), ("plain", 12, 13), ("comment", 13, 16), ("line-end", 16, 17)])
        self.assertTrue(all(t.kind in lspcolor.KINDS for t in first))
        self.assertIsInstance(first[0], tuple)


def is_utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


class TheTextEndsAtItsNul(unittest.TestCase):
    def test_nothing_after_a_nul(self):
        for source in ["(car x)\n\0(cdr y)\n", b"(car x)\n\0(cdr y)\n", "\0", "a\0\0b"]:
            with self.subTest(source=source):
                before = source[: source.index("\0" if isinstance(source, str) else b"\0")]
                self.assertEqual(lspcolor.lines(source), lspcolor.lines(before))
                self.assertEqual(lspcolor.tokens(source), lspcolor.tokens(before))
                name = "n.lsp" if isinstance(source, str) else b"n.lsp"
                self.assertEqual(lspcolor.page(source, name=name), lspcolor.page(before, name=name))


class SettingsAreTheCommands(unittest.TestCase):
    def test_a_refused_value_says_what_the_command_says(self):
        refused = [("charset", "LSPCOLOR_CHARSET", "utf 8"), ("charset", "LSPCOLOR_CHARSET", "x" * 41),
                   ("keywords", "LSPCOLOR_KEYWORDS", "ANY-CASE"), ("keywords", "LSPCOLOR_KEYWORDS", "any case")]
        with tempfile.TemporaryDirectory() as temp:
            (Path(temp) / "x.lsp").write_bytes(b"(car x)")
            for name, variable, value in refused:
                with self.subTest(name=name, value=value):
                    status, _, said = run_program(temp, "x.lsp", {variable: value})
                    self.assertNotEqual(status, 0)
                    why = re.search(rb"which is (.*)$", said.strip()).group(1).decode()
                    for function, call in [("page", lambda **s: lspcolor.page("x", name="x", **s)),
                                           ("lines", lambda **s: lspcolor.lines("x", **s)),
                                           ("tokens", lambda **s: lspcolor.tokens(b"x", **s))]:
                        with self.assertRaises(ValueError, msg=function) as caught:
                            call(**{name: value})
                        self.assertEqual(str(caught.exception), f"{name} is {value!r}, which is {why}")

    def test_the_settings_are_the_librarys(self):
        self.assertIn("charset", lspcolor.SETTINGS)
        self.assertIn("keywords", lspcolor.SETTINGS)
        with self.assertRaises(TypeError) as caught:
            lspcolor.lines("x", colour="red")
        self.assertIn("colour", str(caught.exception))
        for name in lspcolor.SETTINGS:
            self.assertIn(name, str(caught.exception))

    def test_a_nul_in_a_value_is_refused(self):
        with self.assertRaises(ValueError):
            lspcolor.lines("x", keywords="exact\0")

    def test_settings_that_do_not_go_together_say_what_the_command_says(self):
        # (settings, the command's environment for them)
        cases = [({"palette": "dark"}, {"LSPCOLOR_PALETTE": "dark"}),
                 ({"palette": "classic", "markup": "font"}, {"LSPCOLOR_PALETTE": "classic", "LSPCOLOR_MARKUP": "font"}),
                 ({"lineNumbers": "on", "keywords": "any-case"},
                  {"LSPCOLOR_LINE_NUMBERS": "on", "LSPCOLOR_KEYWORDS": "any-case"})]
        with tempfile.TemporaryDirectory() as temp:
            (Path(temp) / "x.lsp").write_bytes(b"(car x)")
            for settings, environment in cases:
                status, _, said = run_program(temp, "x.lsp", environment)
                self.assertNotEqual(status, 0)
                # "LSPCOLOR_PALETTE is 'dark', which needs LSPCOLOR_MARKUP=class"
                value, needed = re.search(rb" is '(.*)', which needs LSPCOLOR_MARKUP=(\w+)$", said.strip()).groups()
                name = next(name for name in settings if settings[name] == value.decode())
                expected = f"{name} is {value.decode()!r}, which needs markup={needed.decode()!r}"
                for function, call in CONVERSIONS:
                    with self.subTest(settings=settings, function=function):
                        with self.assertRaises(ValueError) as caught:
                            call("x", **settings)
                        self.assertEqual(str(caught.exception), expected)
        # Together with class markup they convert.
        self.assertIn(b'id="L1"', lspcolor.lines(b"x", markup="class", palette="dark", lineNumbers="on"))

    def test_a_misnamed_setting_lists_them_all(self):
        for function, call in CONVERSIONS:
            with self.subTest(function=function):
                with self.assertRaises(TypeError) as caught:
                    call("x", colour="red")
                self.assertEqual(str(caught.exception), f"{function}() got an unexpected keyword argument 'colour' "
                                                        f"(the settings are {', '.join(lspcolor.SETTINGS)})")


# Each conversion by its name, with the source and the settings.
CONVERSIONS = [("page", lambda source, **s: lspcolor.page(source, name=source[:0] + "x", **s)
                if isinstance(source, str) else lspcolor.page(source, name=b"x", **s)),
               ("lines", lspcolor.lines), ("tokens", lspcolor.tokens), ("token_arrays", lspcolor.token_arrays)]


class TextsThatAreNone(unittest.TestCase):
    def test_broken_utf16_says_what_the_command_says(self):
        texts = [b"\xff\xfe\x00\xd8", b"\xff\xfe\x00", b"\xfe\xff\xdc\x00(", b"\xff\xfe(\x00\x00\xdc"]
        with tempfile.TemporaryDirectory() as temp:
            for text in texts:
                (Path(temp) / "x.lsp").write_bytes(text)
                status, _, said = run_program(temp, "x.lsp")
                self.assertNotEqual(status, 0)
                why = said.decode().strip().removeprefix("lspcolor: 'x.lsp' ")
                self.assertTrue(why.startswith("starts with a UTF-16 byte-order mark"), said)
                for function, call in CONVERSIONS:
                    with self.subTest(text=text, function=function):
                        with self.assertRaises(ValueError) as caught:
                            call(text)
                        self.assertEqual(str(caught.exception), f"the source {why}")


class BadInput(unittest.TestCase):
    def test_the_messages_whole(self):
        for call, said in [(lambda: lspcolor.page("x", "y", name="n"),
                            "page() takes the source as its one positional argument (2 given)"),
                           (lambda: lspcolor.tokens(), "tokens() takes the source as its one positional argument (0 given)"),
                           (lambda: lspcolor.page("x"),
                            "page() needs the keyword argument 'name' (the page's title and heading)")]:
            with self.subTest(said=said):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), said)

    def test_wrong_types(self):
        calls = [
            (TypeError, lambda: lspcolor.lines(None)),
            (TypeError, lambda: lspcolor.tokens(None)),
            (TypeError, lambda: lspcolor.page(None, name="x")),
            (TypeError, lambda: lspcolor.lines(12)),
            (TypeError, lambda: lspcolor.lines(bytearray(b"x"))),
            (TypeError, lambda: lspcolor.lines(["(car x)"])),
            (TypeError, lambda: lspcolor.lines()),
            (TypeError, lambda: lspcolor.lines("x", "y")),
            (TypeError, lambda: lspcolor.page("x")),
            (TypeError, lambda: lspcolor.page("x", name=b"x")),
            (TypeError, lambda: lspcolor.page(b"x", name="x")),
            (TypeError, lambda: lspcolor.page(b"x", name=b"x", background="y")),
            (TypeError, lambda: lspcolor.page("x", name=None)),
            (TypeError, lambda: lspcolor.lines("x", charset=b"utf-8")),
            (TypeError, lambda: lspcolor.lines("x", keywords=1)),
            (UnicodeEncodeError, lambda: lspcolor.lines("a\udc80b")),
            (UnicodeEncodeError, lambda: lspcolor.page("a", name="\ud800")),
        ]
        for number, (error, call) in enumerate(calls):
            with self.subTest(number=number):
                self.assertRaises(error, call)
        # Each message names what was wrong.
        for call, said in [(lambda: lspcolor.lines(None), "source must be bytes or str, not NoneType"),
                           (lambda: lspcolor.page(b"x", name="x"), "name must be bytes, as the source is, not str"),
                           (lambda: lspcolor.page("x", name="x", background=b"y"),
                            "background must be str, as the source is, not bytes"),
                           (lambda: lspcolor.lines("x", keywords=1), "the setting keywords must be a str, not int")]:
            with self.subTest(said=said):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertIn(said, str(caught.exception))

    def test_running_out_of_memory_is_a_memory_error(self):
        # In a child with little address space: a page far larger than it can have.
        code = (
            "import resource, lspcolor\n"
            "text = b'(setq a \"' + b'<' * (96 << 20) + b'\")'\n"
            "resource.setrlimit(resource.RLIMIT_AS, (600 << 20, 600 << 20))\n"
            "for convert in (lambda: lspcolor.lines(text), lambda: lspcolor.page(text, name=b'x'),"
            " lambda: lspcolor.tokens(b'( ' * (48 << 20))):\n"
            "    try:\n"
            "        convert()\n"
            "        print('converted')\n"
            "    except MemoryError:\n"
            "        print('MemoryError')\n"
        )
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=False, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.split(), ["MemoryError"] * 3)

    def test_token_objects_that_would_not_fit_are_refused_saying_so(self):
        # 6 M tokens, whose objects take about 800 MB, in a child that can
        # have 700 MB more than it holds: the list is refused up front,
        # naming its size and the arrays, which then fit (about 100 MB).
        # Up front: the child's peak grows by the library's token array
        # (150 MB), not by objects made up to the limit.
        code = (
            "import resource, lspcolor\n"
            "text = b'( ' * (3 << 20)\n"
            "held = int(open('/proc/self/statm').read().split()[0]) * resource.getpagesize()\n"
            "limit = held + (700 << 20)\n"
            "resource.setrlimit(resource.RLIMIT_AS, (limit, limit))\n"
            "peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
            "try:\n"
            "    lspcolor.tokens(text)\n"
            "    print('converted')\n"
            "except MemoryError as error:\n"
            "    print(error)\n"
            "print((resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - peak) >> 10)\n"
            "arrays = lspcolor.token_arrays(text)\n"
            "print(len(arrays.starts), arrays.ends[-1], lspcolor.KINDS[arrays.kinds[-1]])\n"
        )
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=False, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        refusal, grown_mb, arrays = done.stdout.splitlines()
        self.assertLess(int(grown_mb), 300)
        self.assertRegex(refusal, r"^tokens\(\): 6291456 tokens as Token objects take about \d+ MB \(\d+ bytes each\), "
                                  r"more than this process can have; token_arrays\(\) gives them as arrays, 21 bytes a token$")
        self.assertEqual(arrays, f"{6 << 20} {6 << 20} plain")


class TokenArrays(unittest.TestCase):
    def test_the_arrays_are_the_tokens(self):
        texts = list(generated_texts(300, seed=13)) + ["", "\0", "é批😀", "(setq 批 \"😀\") ; é\r\n", "a" * 70000]
        for text in texts:
            for source in (text, text.encode("utf-8")):
                for settings in ({}, {"keywords": "any-case", "blockComments": "on"}):
                    with self.subTest(source=source[:40], settings=settings):
                        arrays = lspcolor.token_arrays(source, **settings)
                        self.assertEqual([(t.kind, t.start, t.end) for t in lspcolor.tokens(source, **settings)],
                                         [(lspcolor.KINDS[kind], start, end) for start, end, kind in zip(*arrays)])
        starts, ends, kinds = arrays
        self.assertEqual((arrays.starts, arrays.ends, arrays.kinds), (starts, ends, kinds))
        self.assertEqual([(type(a), a.typecode) for a in arrays], [(array.array, "q"), (array.array, "q"),
                                                                   (array.array, "B")])

    def test_offsets_past_small_ints_and_the_buffer_protocol(self):
        text = b"x" * (3 << 20) + b" (car 1)"
        arrays = lspcolor.token_arrays(text)
        expected = lspcolor.tokens(text)
        self.assertEqual(list(arrays.starts), [token.start for token in expected])
        self.assertEqual(arrays.starts[-1], len(text) - 1)
        view = memoryview(arrays.ends)
        self.assertEqual((view.format, view.itemsize, view.tolist()), ("q", 8, [token.end for token in expected]))
        self.assertEqual(memoryview(arrays.kinds).tobytes(),
                         bytes(lspcolor.KINDS.index(token.kind) for token in expected))

    def test_the_collector_is_as_it_was(self):
        # tokens() holds the collector off while it makes the list, then
        # leaves it as it found it.
        was = gc.isenabled()
        try:
            for enabled in (True, False, True):
                (gc.enable if enabled else gc.disable)()
                for convert in (lspcolor.tokens, lspcolor.token_arrays):
                    convert("(setq a 1)")
                    self.assertEqual(gc.isenabled(), enabled, convert)
        finally:
            (gc.enable if was else gc.disable)()


class AnyThreadMayCall(unittest.TestCase):
    def test_threads_get_the_same_results(self):
        text = "".join(generated_texts(400, seed=3)).encode()
        expected = lspcolor.lines(text)
        results = []
        workers = [threading.Thread(target=lambda: results.append(lspcolor.lines(text))) for _ in range(8)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
        self.assertEqual(results, [expected] * 8)

    @staticmethod
    def pause_while(convert):
        """The seconds `convert` takes alone, and the longest pause of this
        thread's loop while another thread runs it."""
        started = time.perf_counter()
        convert()
        alone = time.perf_counter() - started
        done = threading.Event()
        worker = threading.Thread(target=lambda: (convert(), done.set()))
        worker.start()
        longest = 0.0
        last = time.perf_counter()
        while not done.is_set():
            now = time.perf_counter()
            longest = max(longest, now - last)
            last = now
        worker.join()
        return alone, longest

    def test_the_gil_is_let_go_while_converting(self):
        # The main thread keeps running Python while another converts: no
        # pause in its loop comes near the time the conversion takes.
        # (Long texts of few tokens, so that making the result is short.)
        text = b'(setq a "' + b"x" * (64 << 20) + b'")'
        # A string of escaped quotes: the tokens, which go through a comment
        # at memory speed, take long enough here for a pause to tell.
        escaped = b'"' + b'\\"x' * (21 << 20) + b'"'
        old_interval = sys.getswitchinterval()
        sys.setswitchinterval(0.001)
        try:
            for name, convert in [("lines", lambda: lspcolor.lines(text)),
                                  ("page", lambda: lspcolor.page(text, name=b"x")),
                                  ("tokens", lambda: lspcolor.tokens(escaped))]:
                with self.subTest(name):
                    # The best of three, as a busy machine may stop any thread a while.
                    trials = [self.pause_while(convert) for _ in range(3)]
                    alone, longest = min(trials, key=lambda trial: trial[1] / trial[0])
                    self.assertGreater(alone, 0.04)  # long enough for the pause to tell
                    self.assertLess(longest, alone / 2, f"{name} converted in {alone:.3f} s")
        finally:
            sys.setswitchinterval(old_interval)


if __name__ == "__main__":
    unittest.main()
