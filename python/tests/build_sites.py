"""Builds the README's Sphinx project and MkDocs site (python/recipes) as a
user would, with this interpreter, into OUT/sphinx and OUT/mkdocs, and
checks that their AutoLISP blocks came out of this lexer: built-in names,
strings and comments in Pygments' classes for them. The browser suite
(tests/browser/python-sites.test.mjs) then checks the colours.

    PYTHON python/tests/build_sites.py OUT

Says "suite skipped: WHY" and succeeds when Sphinx, MkDocs, Material or
pymdownx is missing; removes OUT first, so no site of an earlier run is
left for the browser suite.
"""

import html
import importlib.util
import re
import shutil
import subprocess
import sys
from pathlib import Path

recipes = Path(__file__).resolve().parent.parent / "recipes"
out = Path(sys.argv[1])
shutil.rmtree(out, ignore_errors=True)

missing = subprocess.run([sys.executable, str(Path(__file__).with_name("missing_packages.py")), "sites"],
                         capture_output=True, text=True, check=True).stdout.split()
if importlib.util.find_spec("lspcolor") is None:
    missing.append("the lspcolor package (python_build installs it)")
if missing:
    print(f"suite skipped: {sys.executable} lacks what the sites need: {' '.join(missing)} "
          "(apt-get install python3-sphinx mkdocs mkdocs-material python3-pymdownx)")
    sys.exit(0)


def build(command, cwd):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, check=False)
    if done.returncode != 0 or "WARNING" in done.stderr:
        sys.exit(f"{' '.join(map(str, command))} failed:\n{done.stdout}{done.stderr}")


out.mkdir(parents=True)
# The source folders are left as they are: Sphinx's doctrees and MkDocs'
# site go under OUT.
build([sys.executable, "-m", "sphinx", "-b", "html", "-d", out / "doctrees", recipes / "sphinx", out / "sphinx"], out)
# The MkDocs recipe is built from a copy, as its docs/ takes the
# stylesheet (lspcolor.stylesheet()) the way its README says.
mkdocs_source = out / "mkdocs-source"
shutil.copytree(recipes / "mkdocs", mkdocs_source)
subprocess.run([sys.executable, "-c", "import lspcolor, sys; sys.stdout.write(lspcolor.stylesheet())"],
               stdout=(mkdocs_source / "docs" / "lspcolor.css").open("w", encoding="utf-8"), check=True)
build([sys.executable, "-m", "mkdocs", "build", "--strict", "-f", mkdocs_source / "mkdocs.yml",
       "-d", out / "mkdocs"], out)

# Each block must hold the routine's words in their classes: the lexer ran,
# not another one (NewLisp's would make setq a plain name).
expected = {
    "sphinx/index.html": [("nb", "defun"), ("nb", "setq"), ("nb", "SETQ"), ("nb", "getpoint"),
                          # The autolisp reading: a string's escape its own.
                          ("s2", '"'), ("se", "\\n"), ("s2", 'Your name: "'), ("c1", "; Greets the user by name"),
                          ("c1", ";; Labels a grid point with its coordinates.")],
    "mkdocs/index.html": [("nb", "defun"), ("nb", "setq"), ("nb", "getpoint"), ("se", "\\n"), ("s2", 'Base point: "'),
                          ("c1", "; Greets the user by name"), ("c1", "; where the label goes"),
                          # The lspcolor fence: the converter's own class markup.
                          ("lsp-keyword", "defun"), ("lsp-string", '"\\nYour name: "'),
                          ("lsp-comment", "; Greets the user by name")],
}
# A lexer option Sphinx passes that the lexer refuses (a value, a setting
# spelt otherwise): with the recipe's extension, a configuration error in
# the lexer's words before anything is read; without it, the build still
# stops in those words (an OptionError while writing). No page is left.
conf = (recipes / "sphinx" / "conf.py").read_text(encoding="utf-8")
given = 'highlight_options = {"autolisp": {"keywords": "any-case"}}'
extension = 'extensions = ["lspcolor.sphinx"]'
if given not in conf or extension not in conf:
    sys.exit(f"the Sphinx recipe's conf.py lacks {given} or {extension}")
for number, (options, said, checked) in enumerate([
        ('{"keywords": "anycase"}', "keywords is 'anycase', which is neither exact nor any-case", True),
        ('{"block_comments": "on"}', "no option 'block_comments'; the setting is 'blockComments'", True),
        ('{"keywords": "anycase"}', "keywords is 'anycase', which is neither exact nor any-case", False)]):
    refused = out / f"sphinx-refused-{number}"
    shutil.copytree(recipes / "sphinx", refused / "source")
    changed = conf.replace(given, f'highlight_options = {{"autolisp": {options}}}')
    (refused / "source" / "conf.py").write_text(changed if checked else changed.replace(extension, ""),
                                                encoding="utf-8")
    done = subprocess.run([sys.executable, "-m", "sphinx", "-b", "html", "-d", refused / "doctrees",
                           refused / "source", refused / "html"], cwd=out, capture_output=True, text=True, check=False)
    expected_words = (f"Configuration error:\nhighlight_options['autolisp']: AutoLISP lexer: {said}" if checked
                      else f"OptionError: AutoLISP lexer: {said}")
    if done.returncode == 0 or expected_words not in done.stderr or (checked and "Traceback" in done.stderr):
        sys.exit(f"Sphinx with highlight_options {options} did not stop saying {expected_words!r}:\n"
                 f"{done.stdout}{done.stderr}")
    if (refused / "html" / "index.html").exists():
        sys.exit(f"Sphinx with highlight_options {options} wrote {refused / 'html' / 'index.html'}")
    shutil.rmtree(refused)

for page, spans in expected.items():
    text = (out / page).read_text(encoding="utf-8")
    found = {(kind, html.unescape(value)) for kind, value in re.findall(r'<span class="([\w-]+)">([^<]*)</span>', text)}
    lacking = [span for span in spans if span not in found]
    if lacking:
        sys.exit(f"{page} lacks {lacking}")
# The fence's options: the numbered blocks with ids of their own, the
# marked lines and the title.
site = (out / "mkdocs/index.html").read_text(encoding="utf-8")
for marker, count in [('id="b1-L1"', 1), ('id="b1-L6"', 1), ('id="b2-L1"', 1), ('id="L1"', 0),
                      ('<span class="lsp-hl"><span class="lsp-line" id="b1-L2">', 1), ('<span class="lsp-hl">', 3),
                      ('<div class="lsp-title">hello.lsp</div>\n<pre class="lspcolor"><code>', 1)]:
    if site.count(marker) != count:
        sys.exit(f"mkdocs/index.html holds {marker} {site.count(marker)} times, not {count}")

# An option the fence can't honour stops the build, saying why, rather
# than leaving the block plain.
for option, said in [('linenums="3"', 'linenums=\'3\': its lines are numbered from 1'),
                     ('hl_lines="x"', "hl_lines='x' is not lines"),
                     ('linenums="1" anchor="x"', "anchor='x' is not an option it takes")]:
    refused = out / "mkdocs-refused"
    shutil.rmtree(refused, ignore_errors=True)
    shutil.copytree(mkdocs_source, refused)
    (refused / "docs" / "index.md").write_text(f"# A page\n\n```lspcolor {option}\n(princ)\n```\n", encoding="utf-8")
    done = subprocess.run([sys.executable, "-m", "mkdocs", "build", "--strict", "-f", refused / "mkdocs.yml",
                           "-d", out / "mkdocs-refused-site"], cwd=out, capture_output=True, text=True, check=False)
    if done.returncode == 0 or f"lspcolor fence: {said}" not in done.stderr:
        sys.exit(f"the fence took {option} (status {done.returncode}):\n{done.stdout}{done.stderr}")
shutil.rmtree(out / "mkdocs-refused", ignore_errors=True)
shutil.rmtree(out / "mkdocs-refused-site", ignore_errors=True)
print(f"built and checked {', '.join(expected)} under {out}, and Sphinx stopped on refused lexer options")
