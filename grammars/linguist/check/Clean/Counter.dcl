system module Counter

:: *Counter

newCounter :: *World -> (*Counter, *World)
tick       :: *Counter -> *Counter
count      :: *Counter -> (Int, *Counter)
