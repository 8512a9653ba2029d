/*
 * The About box.
 */
about : dialog {
  label = "About";
  : image { key = "logo"; width = 30; height = 10; color = -2; }
  : text { label = "Version 2.1"; alignment = centered; }
  : text { key = "date"; alignment = centered; }
  ok_only;
}
