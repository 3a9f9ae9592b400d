// SPDX-License-Identifier: MIT
// The program's own German for the errors that its messages meet.
#include "text/reasons.h"

#include <cerrno>
#include <clocale>
#include <cstring>

namespace console {

const char *reasonOf(int error) {
  switch (error) {
    case ENOENT:
      return "Datei nicht gefunden";
    case EISDIR:
      return "ist ein Ordner";
    case EACCES:
    case EPERM:
      return "keine Leserechte";
    case ENOTDIR:
      return "ein Teil des Pfades ist kein Ordner";
    case ENAMETOOLONG:
      return "Name zu lang";
    case ELOOP:
      return "zu viele symbolische Verknüpfungen";
    case EFBIG:
    case EOVERFLOW:
      return "Datei zu groß";
    case ENOSPC:
      return "kein Speicherplatz mehr frei";
    case EDQUOT:
      return "kein Speicherplatz mehr frei (Kontingent erschöpft)";
    case ENOMEM:
      return "zu wenig Speicher";
    case EMFILE:
    case ENFILE:
      return "zu viele offene Dateien";
    case EIO:
      return "Ein-/Ausgabefehler";
    case EBADF:
      return "die Ausgabe ist geschlossen";
    case EPIPE:
      return "niemand liest die Ausgabe mehr";
    case EROFS:
      return "das Dateisystem ist nur lesbar";
    default:
      // The system's own text, in the language of the locale, which is set for messages here
      // alone: no other text of the program comes from the system.
      std::setlocale(LC_MESSAGES, "");
      return std::strerror(error);
  }
}

}  // namespace console
