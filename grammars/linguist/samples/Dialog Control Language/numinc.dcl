// A dialog that asks for a first number and a step.
numinc : dialog {
  label = "Number the texts";
  initial_focus = "start";
  : boxed_column {
    label = "Numbers";
    : edit_box { key = "start"; label = "&First:"; edit_width = 6; value = "1"; }
    : edit_box { key = "step"; label = "&Step:"; edit_width = 6; value = "1"; }
    : toggle { key = "keep"; label = "&Keep the prefix"; value = "1"; }
  }
  : row {
    : text { key = "prefix"; label = "Prefix:"; }
    : popup_list { key = "prefixes"; width = 12; }
  }
  spacer_1;
  ok_cancel;
  errtile;
}
