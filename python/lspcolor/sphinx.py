"""A Sphinx extension that checks the AutoLISP lexer's highlight_options
when the build starts. The lexer needs no extension (Pygments finds it by
its entry point), but Sphinx makes a lexer only while it writes a page,
and takes a refused option there for a bug of its own ("Exception
occurred" and a traceback); checked here, it is a configuration error in
the lexer's words, before anything is read.

In conf.py:

    extensions = ["lspcolor.sphinx"]
"""

from typing import Any

from pygments.util import OptionError
from sphinx.errors import ConfigError

from .lexer import AutoLispLexer as _AutoLispLexer

__all__ = ["setup"]


def check_highlight_options(app: Any, config: Any) -> None:
    """ConfigError for lexer options of an AutoLISP alias that the lexer refuses."""
    for language, options in config.highlight_options.items():
        if language in _AutoLispLexer.aliases:
            try:
                _AutoLispLexer(**options)
            except OptionError as refused:
                raise ConfigError(f"highlight_options[{language!r}]: {refused}") from refused


def setup(app: Any) -> dict[str, Any]:
    # After Sphinx has put old-style highlight_options by language (800).
    app.connect("config-inited", check_highlight_options, priority=900)
    return {"parallel_read_safe": True, "parallel_write_safe": True}
