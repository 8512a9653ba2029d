// A dialog of every kind of token.
@include "base.dcl"
my_button : button { width = 12.5; fixed_width = true; }
ask : dialog /* two
  lines */ {
  label = "Say \"hi\" \\ é";
  : row { : edit_box { key = "n"; edit_width = -5; is_default = false; } }
  : my_button { key = "go"; alignment = centered; }
  spacer_1; ok_cancel;
}
}
