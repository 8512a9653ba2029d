definition module StdStack

// A stack of values, the top at the head of the list.
:: Stack a

newStack :: Stack a
push     :: a (Stack a) -> Stack a
pop      :: (Stack a) -> (Maybe a, Stack a)
isEmpty  :: (Stack a) -> Bool
