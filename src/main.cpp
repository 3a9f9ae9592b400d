// The process: picks the front end for where it runs, then plays one quiz.
#include <unistd.h>

#include <clocale>
#include <cstdio>

#include "../console/console.h"
#include "../console/plain.h"
#include "../console/terminal.h"
#include "typwahl.h"

int main() {
  std::setlocale(LC_ALL, "");
  console::Frontend *frontend = nullptr;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) frontend = console::startTerminal();
  static console::PlainFrontend plain(stdin, stdout, stderr);
  if (frontend == nullptr) frontend = &plain;
  console::attach(frontend);
  typwahl();
  console::finish();
  return 0;
}
