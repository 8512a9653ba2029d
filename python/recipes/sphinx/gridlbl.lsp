;; Labels a grid point with its coordinates.
(defun c:gridlbl (/ base)
  (SETQ base (getpoint "\nBase point: "))
  (command "_.TEXT" base 2.5 0 (rtos (car base) 2 2))
  (princ)
)
