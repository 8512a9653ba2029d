from ._lspcolor import KIND_TYPES as KIND_TYPES
from ._lspcolor import KINDS as KINDS
from ._lspcolor import SETTINGS as SETTINGS
from ._lspcolor import Token as Token
from ._lspcolor import TokenArrays as TokenArrays
from ._lspcolor import __version__ as __version__
from ._lspcolor import lines as lines
from ._lspcolor import page as page
from ._lspcolor import token_arrays as token_arrays
from ._lspcolor import tokens as tokens

def stylesheet() -> str: ...
