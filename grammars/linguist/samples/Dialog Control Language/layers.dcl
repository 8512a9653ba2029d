/* Prototypes of the file's own, then a dialog that places them. */
@include "acad.dcl"

layer_button : button {
  width = 12;
  fixed_width = true;
}

layers : dialog {
  label = "Layers";
  : column {
    : list_box { key = "names"; height = 15; width = 40; multiple_select = true; }
    : row {
      alignment = centered;
      : layer_button { key = "on"; label = "O&n"; }
      : layer_button { key = "off"; label = "O&ff"; }
      : layer_button { key = "freeze"; label = "F&reeze"; }
    }
  }
  : radio_row {
    : radio_button { key = "all"; label = "&All"; value = "1"; }
    : radio_button { key = "used"; label = "&Used"; }
  }
  ok_cancel_help;
}
