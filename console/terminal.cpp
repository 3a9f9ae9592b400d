#include "terminal.h"

namespace console {

Frontend *startTerminal() {
  return nullptr;
}

}  // namespace console
