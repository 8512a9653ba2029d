"""AutoLISP for Pygments, with the page's own judgement of every character.

The tokens are the C library's (lspcolor.tokens), each page kind mapped to
one Pygments type; plain text and operators are split by their characters
(names and whitespace, parentheses and other operators), comments by their
opening. Options that are lspcolor settings (lspcolor.SETTINGS, such as
keywords='any-case') go to the library; the rest are Pygments' own.
"""

import re

from pygments.lexer import Lexer
from pygments.token import Comment, Error, Name, Number, Operator, Punctuation, String, Whitespace

from ._lspcolor import LEX_KINDS, SETTINGS, _lex, _settings

__all__ = ["AutoLispLexer", "TOKEN_TYPES"]

# The lexer's kinds (finer than the page's, each within one page kind) and
# their types. "after-nul" is the text from a NUL on, which the page does
# not show (its text ends there) but Pygments must be given back;
# "after-end-mark" the final DOS end-of-file mark (Ctrl-Z) with any line
# ends after it, which the page drops too: layout, not code, so no error.
TOKEN_TYPES = {
    "name": Name,
    "whitespace": Whitespace,
    "keyword": Name.Builtin,
    "hash": Name.Builtin,
    "comment-single": Comment.Single,
    "comment-multiline": Comment.Multiline,
    "string": String.Double,
    "number": Number,
    "operator": Operator,
    "punctuation": Punctuation,
    "line-end": Whitespace,
    "after-nul": Error,
    "after-end-mark": Whitespace,
}
_TYPES = tuple(TOKEN_TYPES[kind] for kind in LEX_KINDS)

# What only AutoLISP writes (commands, AutoCAD's entity and selection
# functions, Visual LISP), and what NewLisp writes instead.
_AUTOLISP_MARKS = re.compile(
    r"\(\s*(?:defun\s+c:|vl-load-com\b|vlax?-|command\s|ssget\b|entget\b|entmake\b|getpoint\b|getvar\b|setvar\b|princ\s*\))",
    re.IGNORECASE,
)
_NEWLISP_MARKS = re.compile(r"\(\s*(?:define\s|lambda-macro\b|context\s)")


class AutoLispLexer(Lexer):
    """AutoLISP and Visual LISP, as lspcolor colours it."""

    name = "AutoLISP"
    aliases = ["autolisp", "autocad-lisp", "visual-lisp", "vlisp"]
    filenames = ["*.lsp", "*.LSP"]
    mimetypes = ["text/x-autolisp", "application/x-autolisp"]
    # Above NewLisp's 0, which also takes *.lsp: without text to look at,
    # and at an equal analyse_text score, this lexer is taken.
    priority = 0.1

    def __init__(self, **options):
        super().__init__(**options)
        settings = {name: options[name] for name in SETTINGS if name in options}
        self._settings = _settings(**settings)

    def analyse_text(text):
        if _AUTOLISP_MARKS.search(text):
            return 0.9
        if _NEWLISP_MARKS.search(text):
            return 0.0
        # A little over NewLisp's nothing, so that *.lsp text with marks of
        # neither is taken as AutoLISP.
        return 0.01

    def get_tokens_unprocessed(self, text):
        return _lex(text, _TYPES, self._settings)
