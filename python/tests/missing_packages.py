"""The Debian packages this interpreter lacks for a part of the tests,
space-separated (nothing when it has them all):

    PYTHON missing_packages.py build|sites|stubs
"""

import importlib.util
import sys
import sysconfig
from pathlib import Path

part = sys.argv[1]
missing = []
if part == "build":
    needed = [("build", "python3-build"), ("setuptools", "python3-setuptools"), ("wheel", "python3-wheel"),
              ("ensurepip", "python3-venv"), ("pygments", "python3-pygments")]
    missing += [package for module, package in needed if importlib.util.find_spec(module) is None]
    if not (Path(sysconfig.get_paths()["include"]) / "Python.h").is_file():
        missing.append("python3-dev")
elif part == "sites":
    needed = [("sphinx", "python3-sphinx"), ("mkdocs", "mkdocs"), ("pymdownx", "python3-pymdownx")]
    missing += [package for module, package in needed if importlib.util.find_spec(module) is None]
    if "mkdocs" not in missing:
        # Debian's Material is a theme folder MkDocs finds, not a module.
        from mkdocs.utils import get_theme_names

        if "material" not in get_theme_names():
            missing.append("mkdocs-material")
elif part == "stubs":
    if importlib.util.find_spec("mypy") is None:
        missing.append("mypy")
else:
    sys.exit(f"missing_packages.py: no part {part!r} (build, sites or stubs)")
print(" ".join(missing))
