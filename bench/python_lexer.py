"""Times the Python package's Pygments lexer (get_tokens_unprocessed, its
tokens taken one at a time as a formatter takes them) on the corpus against
Pygments' own NewLisp lexer (which Pygments takes for *.lsp without the
package), against lspcolor.tokens (the library's tokens as Python
objects), lspcolor.token_arrays (the same in three arrays) and the
library's tokens alone (no Python object), in one process, in
alternation (A B A B ...); prints each one's median seconds and speed,
the median of the paired ratios, and the bytes a token takes in the
Python heap as Token objects and as arrays (tracemalloc's peak over the
corpus as one text).

    PYTHON bench/python_lexer.py [CORPUS_DIR] [RUNS]

PYTHON is an interpreter with the package installed (python/README.md);
CORPUS_DIR is a folder of .lsp files (default ../shared/corpus), each
given as Pygments gives text: decoded (UTF-8, else Latin-1). RUNS pairs
per comparison (default 5).
"""

import statistics
import sys
import time
import tracemalloc
from collections import deque
from pathlib import Path

import lspcolor
from lspcolor._lspcolor import _token_count
from lspcolor.lexer import AutoLispLexer
from pygments.lexers.lisp import NewLispLexer

corpus = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[1] / "../shared/corpus")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5


def decoded(data):
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("latin-1")


texts = [decoded(path.read_bytes()) for path in sorted(corpus.rglob("*")) if path.suffix.lower() == ".lsp"]
if not texts:
    sys.exit(f"no .lsp files under {corpus}")
size_mb = sum(len(text.encode("utf-8", "surrogatepass")) for text in texts) / 1e6
ours = AutoLispLexer()
newlisp = NewLispLexer()



def each(lexer):
    # As a formatter takes them: one token at a time, each let go after.
    for text in texts:
        deque(lexer.get_tokens_unprocessed(text), maxlen=0)


contenders = {
    "AutoLISP lexer (lspcolor)": lambda: each(ours),
    "NewLisp lexer (Pygments)": lambda: each(newlisp),
    "lspcolor.tokens": lambda: [lspcolor.tokens(text) for text in texts],
    "lspcolor.token_arrays": lambda: [lspcolor.token_arrays(text) for text in texts],
    "library's tokens alone": lambda: [_token_count(text) for text in texts],
}


def seconds(run):
    started = time.perf_counter()
    run()
    return time.perf_counter() - started


times = {name: [] for name in contenders}
ratios = {name: [] for name in contenders if name != "AutoLISP lexer (lspcolor)"}
for name in ratios:
    for _ in range(runs):
        ours_time = seconds(contenders["AutoLISP lexer (lspcolor)"])
        their_time = seconds(contenders[name])
        times["AutoLISP lexer (lspcolor)"].append(ours_time)
        times[name].append(their_time)
        ratios[name].append(their_time / ours_time)

print(f"{len(texts)} files, {size_mb:.1f} MB of UTF-8, {runs} pairs per comparison ({sys.executable}, "
      f"Pygments {__import__('pygments').__version__})")
for name, measured in times.items():
    median = statistics.median(measured)
    print(f"  {name:28} {median:8.3f} s  {size_mb / median:8.1f} MB/s")
for name, measured in ratios.items():
    ratio = statistics.median(measured)
    print(f"  lexer against {name:28} {ratio:6.2f}x as long ({'lexer faster' if ratio > 1 else 'lexer slower'}: "
          f"{max(ratio, 1 / ratio):.2f}x)")


def peak_bytes(convert, text):
    """The Python heap's peak while `convert(text)` is made and held."""
    tracemalloc.start()
    try:
        held = convert(text)
        return tracemalloc.get_traced_memory()[1], held
    finally:
        tracemalloc.stop()


whole = "".join(texts)
count = _token_count(whole)
for name, convert in [("lspcolor.tokens", lspcolor.tokens), ("lspcolor.token_arrays", lspcolor.token_arrays)]:
    peak, held = peak_bytes(convert, whole)
    del held
    print(f"  {name:28} {peak / count:8.1f} bytes a token at the peak ({count} tokens, {peak / 1e6:.0f} MB)")
