(defun c:x (/ a) ;| b
|; (setq a "\101\"" b 1.5e3 c T) '(a . b))
