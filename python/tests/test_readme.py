"""The README gives each recipe as the tests build it."""

import re
import unittest
from pathlib import Path

import lspcolor

python = Path(__file__).resolve().parent.parent
readme = (python / "README.md").read_text(encoding="utf-8")


def as_block(text):
    """`text` as the README's indented code block shows it."""
    return "\n".join("    " + line if line else "" for line in text.splitlines())


class TheRecipesAreTheTestedFiles(unittest.TestCase):
    def test_each_recipe_file_stands_in_the_readme(self):
        recipes = python / "recipes"
        files = ["sphinx/conf.py", "sphinx/index.rst", "mkdocs/mkdocs.yml", "mkdocs/docs/index.md"]
        for name in files:
            with self.subTest(name=name):
                self.assertIn(as_block((recipes / name).read_text(encoding="utf-8")), readme)
        # No recipe file that the README leaves out, but the routine it names.
        shipped = {str(path.relative_to(recipes)) for path in recipes.rglob("*") if path.is_file()}
        self.assertEqual(shipped - set(files), {"sphinx/gridlbl.lsp"})
        self.assertIn("gridlbl.lsp", readme)

    def test_the_install_commands_are_those_the_build_test_runs(self):
        script = (python / "tests" / "build_and_install.sh").read_text(encoding="utf-8")
        self.assertIn('"$here/../stage.sh" "$out" "$python"', script)
        self.assertIn('"$python" -m venv --system-site-packages "$out/venv"', script)
        self.assertIn('"$out/venv/bin/python" -m pip install --no-index "$out"/dist/lspcolor-*.whl', script)
        for line in ["    python/stage.sh build/python",
                     "    /usr/bin/python3 -m venv --system-site-packages ~/lspcolor-venv",
                     "    ~/lspcolor-venv/bin/python -m pip install --no-index build/python/dist/lspcolor-*.whl"]:
            self.assertIn(line + "\n", readme)


class TheSettingsAreTheLibrarys(unittest.TestCase):
    def test_the_list_names_every_setting(self):
        # The list under "The settings are keyword arguments": one item a
        # setting, `name`: its values.
        block = readme[readme.index("- The settings are keyword arguments"):]
        block = block[:block.index("\n\n  The names, the values")]
        listed = re.findall(r"^  - `(\w+)`: ", block, re.MULTILINE)
        self.assertEqual(listed, list(lspcolor.SETTINGS))


if __name__ == "__main__":
    unittest.main()
