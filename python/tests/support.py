"""What the package's tests share: the corpus, the program, generated text."""

import os
import random
import subprocess
import unittest
from pathlib import Path

CORPUS = Path(os.environ.get("LSPCOLOR_CORPUS_DIR", ""))
PROGRAM = os.environ.get("LSPCOLOR", "")


def corpus_files():
    """The corpus's .lsp files (any letter case), or a skip saying why there are none."""
    if not CORPUS.is_dir() or str(CORPUS) in ("", "."):
        raise unittest.SkipTest(f"no corpus folder (LSPCOLOR_CORPUS_DIR={str(CORPUS)!r})")
    files = sorted(path for path in CORPUS.rglob("*") if path.is_file() and path.suffix.lower() == ".lsp")
    if not files:
        raise unittest.SkipTest(f"no .lsp file in {CORPUS}")
    return files


def run_program(folder, name, environment=None):
    """The command's run on the file `name` in `folder`: (exit status, stdout, stderr)."""
    if not PROGRAM or not Path(PROGRAM).is_file():
        raise unittest.SkipTest(f"no lspcolor program (LSPCOLOR={PROGRAM!r})")
    env = {key: value for key, value in os.environ.items() if not key.startswith("LSPCOLOR_")}
    env["LSPCOLOR_TRACE"] = "off"
    env.update(environment or {})
    done = subprocess.run([PROGRAM, name], cwd=folder, env=env, capture_output=True, check=False)
    return done.returncode, done.stdout, done.stderr


# Pieces of AutoLISP and of what trips a highlighter: built-in names in
# both cases, strings with escapes and without their end, comments of both
# kinds, numbers, operators, line ends of every sort, letters beyond ASCII,
# a NUL.
_PIECES = [
    "(", ")", " ", "  ", "\t", "\n", "\r\n", "\r", "setq", "SETQ", "Defun", "defun c:x", "command", "princ",
    '"', '"a\\"b"', '"x\\\\"', "\\", ";", "; note", ";|", "|;", ";| block\n still |;", "12", "3.5", "-7", "0x1F",
    "1e5", "#", "'", ".", "+", "-", "*", "/", "<=", "&", "^", "=", "é", "批", "😀", "\u00a0", "car", "x1", "_y",
    "vl-load-com", "\f", "\0",
]


def generated_texts(count, seed=29):
    """`count` texts of random pieces, reproducible by `seed`."""
    chooser = random.Random(seed)
    for _ in range(count):
        yield "".join(chooser.choice(_PIECES) for _ in range(chooser.randint(0, 60)))
