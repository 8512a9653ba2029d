scale:dialog{label="Scale";
:row{:edit_box{key="factor";label="Factor:";edit_width=8;}
:button{key="pick";label="Pick <";}}
ok_cancel;}
