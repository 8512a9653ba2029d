from typing import Final, NamedTuple, Optional, overload

__version__: Final[str]
SETTINGS: Final[tuple[str, ...]]
KINDS: Final[tuple[str, ...]]

class Token(NamedTuple):
    kind: str
    start: int
    end: int

@overload
def page(source: bytes, *, name: bytes, background: Optional[bytes] = ..., **settings: Optional[str]) -> bytes: ...
@overload
def page(source: str, *, name: str, background: Optional[str] = ..., **settings: Optional[str]) -> str: ...
@overload
def lines(source: bytes, **settings: Optional[str]) -> bytes: ...
@overload
def lines(source: str, **settings: Optional[str]) -> str: ...
def tokens(source: bytes | str, **settings: Optional[str]) -> list[Token]: ...
