"""A custom fence for pymdownx.superfences that writes lspcolor's own class
markup: the block as the command's LSPCOLOR_MARKUP=class writes it, coloured
by lspcolor.css (lspcolor.stylesheet()) in the site's light or dark scheme.

In mkdocs.yml:

    markdown_extensions:
      - pymdownx.superfences:
          custom_fences:
            - name: lspcolor
              class: lspcolor
              format: !!python/name:lspcolor.superfences.fence_format
    extra_css:
      - lspcolor.css
"""

from typing import Any

from ._lspcolor import lines

__all__ = ["fence_format"]


def fence_format(source: str, language: str, css_class: str, options: Any, md: Any, **kwargs: Any) -> str:
    """The fence's HTML: <pre class="lspcolor"><code>...</code></pre>."""
    return lines(source, markup="class")
