definition module Parser

/* Parser combinators over lists of tokens. */

import StdEnv

:: Parser s r :== [s] -> [([s], r)]

symbol :: s -> Parser s s | == s
(<&>) infixr 6 :: (Parser s a) (Parser s b) -> Parser s (a, b)
(<|>) infixr 4 :: (Parser s a) (Parser s a) -> Parser s a
many  :: (Parser s a) -> Parser s [a]
