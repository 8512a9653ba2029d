implementation module StdStack

import StdEnv, StdMaybe

:: Stack a = Stack [a]

newStack :: Stack a
newStack = Stack []

push :: a (Stack a) -> Stack a
push x (Stack xs) = Stack [x:xs]

pop :: (Stack a) -> (Maybe a, Stack a)
pop (Stack [x:xs]) = (Just x, Stack xs)
pop stack = (Nothing, stack)

isEmpty :: (Stack a) -> Bool
isEmpty (Stack xs) = xs =: []
