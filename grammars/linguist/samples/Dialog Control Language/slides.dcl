slides : dialog {
  label = "Pick a slide";
  : row {
    : image_button { key = "slide1"; width = 20; aspect_ratio = 0.75; color = 0; allow_accept = true; }
    : image_button { key = "slide2"; width = 20; aspect_ratio = 0.75; color = 0; allow_accept = true; }
  }
  : slider { key = "scale"; min_value = 1; max_value = 100; value = "50"; }
  : paragraph {
    : text_part { label = "Double-click a slide"; }
    : text_part { label = "to insert it."; }
  }
  ok_only;
}
