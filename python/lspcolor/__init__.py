"""AutoLISP source text as a syntax-coloured HTML page: the lspcolor C library.

page(source, name=..., background=..., **settings) gives the whole page,
lines(source, **settings) the highlighted lines (the page's text between
<PRE> and </PRE>), tokens(source, **settings) the page's classification as
Token(kind, start, end) (with a parenthesis's depth as Token.depth in the
autolisp reading, syntax="autolisp"), and token_arrays(source, **settings) the same
tokens as TokenArrays(starts, ends, kinds), three arrays, for texts of
millions of tokens (21 bytes a token, where a Token takes about 152). A
bytes source gives bytes and byte offsets; a str source gives str and
code point offsets. The text ends at its first NUL. The settings are
those of the command and the other front ends, by the same names and
values (SETTINGS); a value a setting refuses, settings that do not go
together and a text that cannot be converted are a ValueError saying
why. stylesheet() is lspcolor.css, which colours the class markup
(markup="class"). Any thread may call them: they release the GIL.
"""

from importlib.resources import files

from ._lspcolor import KIND_TYPES, KINDS, SETTINGS, Token, TokenArrays, __version__, lines, page, token_arrays, tokens

__all__ = ["KINDS", "KIND_TYPES", "SETTINGS", "Token", "TokenArrays", "__version__", "lines", "page", "stylesheet",
           "token_arrays", "tokens"]


def stylesheet() -> str:
    """lspcolor.css, the stylesheet of the class markup (markup="class"):
    its light, dark and classic palettes, as the other packages ship it."""
    return files(__name__).joinpath("lspcolor.css").read_text(encoding="utf-8")
