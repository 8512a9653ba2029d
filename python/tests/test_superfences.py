"""The lspcolor fence as superfences calls it: the options it takes, the
ones it refuses, and the markup of marked lines."""

import importlib.util
import unittest

from lspcolor import lines
from lspcolor.superfences import fence_format, fence_validator


class Fence(unittest.TestCase):
    def test_marks_the_lines_asked_for_and_stops_at_the_last(self) -> None:
        source = "(a)\n(b)\n(c)\n"
        block = lines(source, markup="class")
        # A range far past the end costs no more than the block's lines.
        marked = fence_format(source, "lspcolor", "lspcolor", {"hl_lines": "2-999999999 2"}, None)
        rows = block.split("\n")
        expected = "\n".join([rows[0]] + [f'<span class="lsp-hl">{row}</span>' for row in rows[1:3]] + rows[3:])
        self.assertEqual(marked, expected)
        self.assertEqual(fence_format(source, "lspcolor", "lspcolor", {"hl_lines": "0 9"}, None), block)

    def test_numbers_each_block_of_a_page_with_ids_of_its_own(self) -> None:
        class Page:  # superfences' Markdown instance, one a page
            pass

        page = Page()
        first = fence_format("(a)\n", "lspcolor", "lspcolor", {"linenums": "1"}, page)
        second = fence_format("(a)\n", "lspcolor", "lspcolor", {"linenums": "1", "title": "a<b>.lsp"}, page)
        self.assertEqual(first, lines("(a)\n", markup="class", lineNumbers="on", idPrefix="b1-"))
        self.assertEqual(second, '<div class="lsp-title">a&lt;b&gt;.lsp</div>\n'
                         + lines("(a)\n", markup="class", lineNumbers="on", idPrefix="b2-"))
        self.assertEqual(fence_format("(a)\n", "lspcolor", "lspcolor", {}, page), lines("(a)\n", markup="class"))

    @unittest.skipIf(importlib.util.find_spec("pymdownx") is None, "no pymdownx: apt-get install python3-pymdownx")
    def test_takes_its_options_and_refuses_the_rest(self) -> None:
        from pymdownx.superfences import SuperFencesException

        options: dict[str, str] = {}
        self.assertTrue(fence_validator("lspcolor", {"linenums": "1", "hl_lines": "2 4-5", "title": "x"}, options, {}, None))
        self.assertEqual(options, {"linenums": "1", "hl_lines": "2 4-5", "title": "x"})
        for inputs, said in [({"linenums": "5"}, "linenums='5': its lines are numbered from 1"),
                             ({"linenums": "1 2"}, "linenums='1 2'"),
                             ({"hl_lines": "2,3"}, "hl_lines='2,3' is not lines"),
                             ({"anchor": "x"}, "anchor='x' is not an option it takes"),
                             ({"title": True}, "title is not an option it takes")]:
            with self.subTest(inputs=inputs), self.assertRaisesRegex(SuperFencesException, f"^lspcolor fence: {said}"):
                fence_validator("lspcolor", inputs, {}, {}, None)


if __name__ == "__main__":
    unittest.main()
