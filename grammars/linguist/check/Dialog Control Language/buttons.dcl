// Buttons of this program's own, for its other dialogs.
wide_button : retirement_button {
  width = 14;
  fixed_width = true;
  alignment = centered;
}

apply_button : wide_button {
  label = "&Apply";
  key = "apply";
  is_default = true;
}
