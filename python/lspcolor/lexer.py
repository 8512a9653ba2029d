"""AutoLISP for Pygments, with the page's own judgement of every character.

The tokens are the C library's (lspcolor.tokens). By default they are the
autolisp reading's (syntax="autolisp": whole names, the built-ins in any
case, constants, definitions, escapes, both comments), each kind given the
Pygments type the library's table names for it (lspcolor.KIND_TYPES).
With syntax="classic" they are the default page's, each page kind mapped
to one type here, plain text and operators split by their characters
(names and whitespace, parentheses and other operators), comments by their
opening. Options that are lspcolor settings (lspcolor.SETTINGS, such as
keywords='any-case') go to the library; the rest are Pygments' own.
"""

import re

from pygments.lexer import Lexer
from pygments.token import Comment, Error, Name, Number, Operator, Punctuation, String, Whitespace, string_to_tokentype
from pygments.util import OptionError

from ._lspcolor import KIND_TYPES, LEX_KINDS, SETTINGS, _lex, _settings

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
# The autolisp reading's: each kind's type by the library's table, then
# those of the text from a NUL on and of a final end-of-file mark.
_KIND_TYPES = tuple(string_to_tokentype(name) for name in KIND_TYPES) + (Error, Whitespace)

# What only AutoLISP writes: commands, AutoCAD's entity, selection and
# input functions, Visual LISP, a block comment. Each counts once.
_AUTOLISP_ONLY = re.compile(
    r"\(\s*(defun\s+c:|vl-load-com\b|vlax?-|vlr-|ssget\b|ssname\b|entget\b|entmake\b|entsel\b|getpoint\b|"
    r"getvar\b|setvar\b|getstring\b|getkword\b|initget\b|tblsearch\b)",
    re.IGNORECASE,
)
# What other Lisps write too; it counts only beside a mark of AutoLISP's own.
_SHARED = re.compile(r"\(\s*(?:princ\s*\)|command\s)", re.IGNORECASE)
# What NewLisp writes and AutoLISP has not.
_NEWLISP = re.compile(r"\(\s*(?:define\s|lambda-macro\b|context\s)")
_NEWLISP_SCRIPT = re.compile(r"#![^\n]*\bnewlisp\b")


def _opens_a_block_comment(text):
    """Whether text holds ";|" with a "|;" after it."""
    start = text.find(";|")
    return start >= 0 and text.find("|;", start + 2) >= 0


def _refuse_misspelt_settings(options):
    """OptionError for an option that is a setting's name in other letter
    case or with "_" or "-" (block_comments for blockComments): silently
    ignored, it would leave the setting at its default. Other options pass,
    as Pygments gives every lexer the formatter's options too."""
    spelt = {name.lower(): name for name in SETTINGS}
    for option in options:
        meant = spelt.get(option.lower().replace("_", "").replace("-", ""))
        if meant is not None and meant != option:
            raise OptionError(f"AutoLISP lexer: no option {option!r}; the setting is {meant!r} "
                              f"(the settings are {', '.join(SETTINGS)})")


class AutoLispLexer(Lexer):
    """AutoLISP and Visual LISP, as lspcolor colours it."""

    name = "AutoLISP"
    aliases = ["autolisp", "autocad-lisp", "visual-lisp", "vlisp"]
    url = "https://en.wikipedia.org/wiki/AutoLISP"
    # The lspcolor release that added it: it comes with lspcolor, not Pygments.
    version_added = "1.0.0"
    filenames = ["*.lsp", "*.LSP"]
    # *.lsp may hold NewLisp too: guess_lexer_for_filename then ranks this
    # lexer below NewLisp's at an equal score, so that NewLisp's own text
    # (scored 0 here, as NewLisp scores all text) stays NewLisp's.
    alias_filenames = ["*.lsp"]
    mimetypes = ["text/x-autolisp", "application/x-autolisp"]
    # Above NewLisp's 0: by the file name alone, this lexer is taken.
    priority = 0.1

    def __init__(self, **options):
        super().__init__(**options)
        _refuse_misspelt_settings(options)
        settings = {name: options[name] for name in SETTINGS if name in options}
        # AutoLISP as the AutoLISP reader takes it, unless asked otherwise.
        settings.setdefault("syntax", "autolisp")
        self._direct = settings["syntax"] != "classic"
        try:
            self._settings = _settings(**settings)
        except (TypeError, ValueError) as refused:
            raise OptionError(f"{self.name} lexer: {refused}") from refused

    def analyse_text(text):
        # A NewLisp script, or NewLisp's words without any of AutoLISP's own:
        # nothing, so that NewLisp, which also takes *.lsp, keeps its files.
        if _NEWLISP_SCRIPT.match(text):
            return 0.0
        own = {mark.group(1).lower() for mark in _AUTOLISP_ONLY.finditer(text)}
        if _opens_a_block_comment(text):
            own.add(";|")
        if not own:
            # A little over NewLisp's nothing for *.lsp text with marks of
            # neither; words shared with other Lisps add nothing.
            return 0.0 if _NEWLISP.search(text) else 0.01
        return 0.9 if len(own) + bool(_SHARED.search(text)) >= 2 else 0.5

    def get_tokens_unprocessed(self, text):
        if self._direct:
            return _lex(text, _KIND_TYPES, self._settings, True)
        return _lex(text, _TYPES, self._settings)
