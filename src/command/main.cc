// lspcolor: writes an AutoLISP source file as a syntax-coloured HTML page.
//   lspcolor sourceFile [background] > page.html
#include <exception>

#include "command/messages.h"
#include "command/platform.h"
#include "command/run.h"

int main(int argc, char* argv[]) {
  // The runtime ends a program this way when it cannot even allocate the
  // exception that reports a lack of memory (its reserve for that could
  // not be had at start-up): that, too, is the out-of-memory message.
  std::set_terminate(lspcolor::ExitOutOfMemory);
  const lspcolor::platform::Arguments arguments = lspcolor::platform::ReadArguments(argc, argv);
  return lspcolor::Run(arguments, lspcolor::ReadTraceSettings(), lspcolor::ReadPageSettings());
}
