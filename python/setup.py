"""The extension: the module's C++ file and the C library's own sources.

The core's sources sit in core/ (python/stage.sh puts them there, from the
library's list in CMakeLists.txt), so the sdist builds on its own.
"""

from pathlib import Path

from setuptools import Extension, setup

here = Path(__file__).parent
core = here / "core"
if not (core / "VERSION").is_file():
    # The source folder python/ itself, not a staged one.
    raise SystemExit(
        f"lspcolor: {core.resolve()} is missing: the package compiles the library's sources, which python/stage.sh "
        "puts beside it. Run python/stage.sh OUT first, then install OUT/dist/lspcolor-*.whl "
        "(or OUT/dist/lspcolor-*.tar.gz, or the folder OUT/stage)."
    )
version = (core / "VERSION").read_text(encoding="ascii").strip()
sources = ["src/_lspcolor.cc"] + sorted(str(path.relative_to(here)) for path in (core / "src").rglob("*.cc"))

setup(
    version=version,
    ext_modules=[
        Extension(
            "lspcolor._lspcolor",
            sources=sources,
            include_dirs=["core/src"],
            define_macros=[("LSPCOLOR_VERSION", f'"{version}"')],
            extra_compile_args=["-std=c++20", "-Wall", "-Wextra", "-fvisibility=hidden"],
            language="c++",
        )
    ],
)
