project = "AutoLISP routines"
# Pygments finds the lexer by its entry point; the extension only checks
# highlight_options when the build starts, so that a refused one is a
# configuration error in the lexer's words.
extensions = ["lspcolor.sphinx"]
# Built-in names in any letter case (SETQ, Command), as AutoLISP reads them:
highlight_options = {"autolisp": {"keywords": "any-case"}}
