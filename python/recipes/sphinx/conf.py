project = "AutoLISP routines"
# Nothing to add to extensions: Pygments finds the lexer by its entry point.
# Built-in names in any letter case (SETQ, Command), as AutoLISP reads them:
highlight_options = {"autolisp": {"keywords": "any-case"}}
