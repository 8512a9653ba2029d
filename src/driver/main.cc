// lspcolor: writes an AutoLISP source file as a syntax-coloured HTML page.
//   lspcolor sourceFile [background] > page.html
#include "driver/run.h"

int main(int argc, char* argv[]) {
  return lspcolor::Run(argc, argv, lspcolor::ReadTraceSettings());
}
