definition module Geometry

import StdOverloaded

:: Point = { x :: !Real, y :: !Real }
:: Shape = Circle !Point !Real | Polygon ![Point]

instance + Point
area      :: !Shape -> Real
perimeter :: !Shape -> Real
