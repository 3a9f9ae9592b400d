// SPDX-License-Identifier: MIT
// Writing the authors' check's report: as text, every byte of a name or a finding with its
// controls escaped, or as JSON.
#include "src/authors/report.h"

#include <cerrno>

#include "text/output.h"
#include "text/safetext.h"

namespace authors {
namespace {

// Example: `repeats` 5 with `alsoAt` 12, 15, 20 gives " (und 5 weitere Stellen: Zeilen 12, 15, 20,
// …)"; `repeats` 1 with 12 gives " (und 1 weitere Stelle: Zeile 12)". The leading blank lets both
// report forms append it straight to the finding's text.
std::string placestext(const Finding &f) {
  if (f.repeats == 0) return "";
  std::string text = " (und " +
                     number(static_cast<long>(f.repeats), "weitere Stelle", "weitere Stellen") +
                     (f.repeats == 1 ? ": Zeile " : ": Zeilen ");
  for (size_t i = 0; i < f.alsoAt.size(); ++i)
    text += (i ? ", " : "") + std::to_string(f.alsoAt[i]);
  // The ellipsis tells that more lines have the finding than `alsoAt` holds.
  return text + (f.repeats > f.alsoAt.size() ? ", \xE2\x80\xA6)" : ")");
}

std::string where(const Finding &f) {
  if (f.line <= 0) return "";
  return std::to_string(f.line) + ":" + (f.column > 0 ? std::to_string(f.column) + ":" : "");
}

// Name and text are escaped before they are encoded for output, and the line break comes from the
// format alone, so one call writes one line.
void writeline(FILE *out, const std::string &name, const std::string &utf8) {
  static const console::GlyphWriter writer;
  // Findings that never arrive must not pass for a clean file.
  if (std::fprintf(out, "%s:%s\n", writer.encode(console::safeText(name)).c_str(),
                   writer.encode(console::safeText(utf8)).c_str()) < 0) {
    console::outputFailed(stderr, errno);
  }
}

// Both tables are indexed by Kind, so their order must stay that of the enum.
const char *const kKinds[] = {"Fehler", "Warnung", "Hinweis"};
const char *const kSeverities[] = {"error", "warning", "note"};

// A JSON string of UTF-8 text, its controls escaped first as in the text form.
std::string json(const std::string &utf8) {
  std::string out = "\"";
  // Unsigned, so that the bytes of a UTF-8 sequence compare above 0x20 and are copied as they are;
  // as negative chars they would be taken for controls.
  for (unsigned char c : console::safeText(utf8)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // Room for the backslash, the 'u', four digits and the closing null: seven bytes.
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

void writetext(FILE *out, const Report &report) {
  const Findings &findings = report.findings;
  // Quiet, a file that plays as meant is not named at all.
  if (findings.quiet && report.status == 0) return;
  for (const Finding &f : findings.list) {
    std::string text = f.text + placestext(f);
    if (!f.id.empty()) text += " [" + f.id + "]";
    writeline(out, report.name, where(f) + " " + kKinds[f.kind] + ": " + text);
    // A line of its own, led by the place where the reader noticed the fault; it is no further
    // finding in `list`.
    if (f.noticed > 0) {
      writeline(out, report.name, std::to_string(f.noticed) + ": Hinweis: hier bemerkt");
    }
  }
  const long unlisted = static_cast<long>(findings.countunlisted());
  if (unlisted > 0) {
    writeline(out, report.name,
              " " + number(unlisted, "weiterer Befund", "weitere Befunde") + " nach den ersten " +
                  std::to_string(kMostListed) + " werden nicht einzeln aufgef\xC3\xBChrt");
  }
  // The leading blank stands where a finding has its place: "name: 2 Fehler, 1 Warnung, ...".
  writeline(out, report.name,
            " " + number(static_cast<long>(findings.count(kFehler)), "Fehler", "Fehler") + ", " +
                number(static_cast<long>(findings.count(kWarnung)), "Warnung", "Warnungen") + ", " +
                number(static_cast<long>(findings.count(kHinweis)), "Hinweis", "Hinweise") + ", " +
                number(report.questions, "Frage", "Fragen") + ", " +
                number(report.classes, "Klasse", "Klassen"));
}

// `quiet` does not shorten this form: an object comes back even for status 0, with an empty array
// when nothing is listed. No line break ends it.
std::string jsonreport(const Report &report) {
  const Findings &findings = report.findings;
  std::string out = "{\"file\":" + json(report.name) + ",\"findings\":[";
  bool first = true;
  for (const Finding &f : findings.list) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    out += "{\"file\":" + json(report.name) + ",\"line\":" + std::to_string(f.line);
    if (f.column > 0) out += ",\"column\":" + std::to_string(f.column);
    out += ",\"severity\":\"" + std::string(kSeverities[f.kind]) + "\"";
    // A finding without a rule id gets a bare null, not an empty string.
    out += ",\"id\":" + (f.id.empty() ? std::string("null") : json(f.id));
    out += ",\"message\":" + json(f.text + placestext(f));
    // The same lines that the message names in words, as numbers; when `repeats` is larger, only
    // the message tells the full number.
    if (!f.alsoAt.empty()) {
      out += ",\"also\":[";
      for (size_t i = 0; i < f.alsoAt.size(); ++i) {
        out += (i ? "," : "") + std::to_string(f.alsoAt[i]);
      }
      out += "]";
    }
    if (f.noticed > 0) out += ",\"noticed\":" + std::to_string(f.noticed);
    out += "}";
  }
  out += "],\n \"counts\":{\"errors\":" + std::to_string(findings.count(kFehler)) +
         ",\"warnings\":" + std::to_string(findings.count(kWarnung)) +
         ",\"notes\":" + std::to_string(findings.count(kHinweis)) +
         ",\"unlisted\":" + std::to_string(findings.countunlisted()) +
         ",\"questions\":" + std::to_string(report.questions) +
         ",\"classes\":" + std::to_string(report.classes) +
         "},\"status\":" + std::to_string(report.status) + "}";
  return out;
}

}  // namespace authors
