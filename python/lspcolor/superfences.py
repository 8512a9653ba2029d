"""A custom fence for pymdownx.superfences that writes lspcolor's own class
markup: the block as the command's LSPCOLOR_MARKUP=class writes it, coloured
by lspcolor.css (lspcolor.stylesheet()) in the site's light or dark scheme.

In mkdocs.yml:

    markdown_extensions:
      - pymdownx.superfences:
          custom_fences:
            - name: lspcolor
              class: lspcolor
              validator: !!python/name:lspcolor.superfences.fence_validator
              format: !!python/name:lspcolor.superfences.fence_format
    extra_css:
      - lspcolor.css

The fence takes superfences' own options: linenums="1" numbers the lines
(the converter's line numbers, each block's ids its own: b1-L12, b2-L12),
hl_lines="2 4-5" marks those lines (class lsp-hl), title="x.lsp" puts the
title above the block. Any other option, or a value the fence can't honour,
stops the build with a message: the block never falls back to plain text.
"""

import html
import re
from typing import Any

from ._lspcolor import lines

__all__ = ["fence_format", "fence_validator"]

_HL_LINES = re.compile(r"\d+(?:-\d+)?(?:[ \t]+\d+(?:-\d+)?)*")


class FenceError(Exception):
    """Why an lspcolor fence can't be written as asked."""


def _refuse(message: str) -> None:
    # superfences passes its own exception on, ending the build with the
    # message; any other it swallows, making the block plain.
    try:
        from pymdownx.superfences import SuperFencesException  # type: ignore[import-not-found,import-untyped,unused-ignore]
    except ImportError:  # pragma: no cover - only without pymdownx
        raise FenceError(message) from None
    raise SuperFencesException(message) from FenceError(message)


def fence_validator(language: str, inputs: dict[str, Any], options: dict[str, Any], attrs: dict[str, Any],
                    md: Any) -> bool:
    """Takes linenums, hl_lines and title into the fence's options; refuses
    any other option and a value it can't honour."""
    for key, value in inputs.items():
        if key not in ("linenums", "hl_lines", "title") or value is True:
            _refuse(f'lspcolor fence: {key}{"" if value is True else "=" + repr(value)} is not an option '
                    'it takes (it takes linenums="1", hl_lines="2 4-5" and title="...")')
        if key == "linenums" and value.strip() != "1":
            _refuse(f"lspcolor fence: linenums={value!r}: its lines are numbered from 1, each one, "
                    'so linenums="1" is the only value')
        if key == "hl_lines" and _HL_LINES.fullmatch(value.strip()) is None:
            _refuse(f'lspcolor fence: hl_lines={value!r} is not lines such as "2 4-5"')
        options[key] = value
    return True


def _marked(block: str, hl_lines: str) -> str:
    # The block is one line of markup per source line, no element open over
    # a line end, the first after the start tags: each wanted line goes
    # whole into a span of its own. Ranges past the last line stop there.
    head, code_tag, body = block.partition("<code>")
    rows = body.split("\n")
    last = len(rows) - 2  # after the source's lines: the end tags, then ""
    for entry in hl_lines.split():
        first, _, end = entry.partition("-")
        for number in range(max(int(first), 1), min(int(end or first), last) + 1):
            if not rows[number - 1].startswith('<span class="lsp-hl">'):
                rows[number - 1] = f'<span class="lsp-hl">{rows[number - 1]}</span>'
    return head + code_tag + "\n".join(rows)


def fence_format(source: str, language: str, css_class: str, options: Any, md: Any, **kwargs: Any) -> str:
    """The fence's HTML: <pre class="lspcolor"><code>...</code></pre>, with
    the options fence_validator took."""
    options = options or {}
    settings = {"markup": "class"}
    if "linenums" in options:
        # A page's blocks counted on its Markdown, so that each block's
        # line ids are its own.
        count = getattr(md, "lspcolor_blocks", 0) + 1
        setattr(md, "lspcolor_blocks", count)
        settings.update(lineNumbers="on", idPrefix=f"b{count}-")
    block = lines(source, **settings)
    if "hl_lines" in options:
        block = _marked(block, options["hl_lines"])
    if "title" in options:
        block = f'<div class="lsp-title">{html.escape(options["title"])}</div>\n{block}'
    return block
