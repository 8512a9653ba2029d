;;; GRIDLBL.LSP -- label the corners of a rectangular grid
;;;
;;; Command: GRIDLBL
;;; Asks for a base point, the number of rows and columns and the spacing,
;;; then writes "row/column" labels at every grid point on layer LABELS.

(defun gl:make-layer (name color / )
  ;; Create the layer once; leave it alone if it exists.
  (if (null (tblsearch "LAYER" name))
    (entmake (list '(0 . "LAYER")
                   '(100 . "AcDbSymbolTableRecord")
                   '(100 . "AcDbLayerTableRecord")
                   (cons 2 name)
                   (cons 62 color)
                   '(70 . 0)))
  )
  name
)

(defun gl:label (pt text height)
  (entmake (list '(0 . "TEXT")
                 (cons 8 "LABELS")
                 (cons 10 pt)
                 (cons 40 height)
                 (cons 1 text)))
)

(defun c:gridlbl (/ base rows cols dx dy r c pt oldecho)
  (setq oldecho (getvar "CMDECHO"))
  (setvar "CMDECHO" 0)
  (initget 1)
  (setq base (getpoint "\nBase point: "))
  (initget (+ 1 2 4))
  (setq rows (getint "\nNumber of rows <1-99>: "))
  (initget (+ 1 2 4))
  (setq cols (getint "\nNumber of columns: "))
  (setq dx (getdist base "\nColumn spacing: ")
        dy (getdist base "\nRow spacing: "))
  (gl:make-layer "LABELS" 3)
  (setq r 0)
  (while (< r rows)
    (setq c 0)
    (repeat cols
      (setq pt (polar (polar base 0.0 (* c dx)) (/ pi 2.0) (* r dy)))
      (gl:label pt (strcat (itoa (1+ r)) "/" (itoa (1+ c))) (* 0.25 dy))
      (setq c (1+ c))
    )
    (setq r (1+ r))
  )
  (setvar "CMDECHO" oldecho)
  (princ (strcat "\n" (itoa (* rows cols)) " labels written;
use UNDO to remove them."))
  (princ)
)

(princ "\nGRIDLBL loaded. Type GRIDLBL to run.")
(princ)
