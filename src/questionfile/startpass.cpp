// SPDX-License-Identifier: MIT
// The start-up pass: the line reader gives each line's bytes, carriage returns dropped, and
// the pass measures them for each encoding that the file may still be in.
#include "src/questionfile/startpass.h"

#include <algorithm>
#include <climits>

#include "src/questionfile/linerules.h"

namespace {

// A line of up to this many bytes may be short enough in UTF-8: 510 characters of up to four
// bytes, and a byte-order mark.
constexpr size_t kMaxLineBytes = 4 * kMaxLineLength + 3;

enum { kCp437, kUtf8 };

// The line of `length` bytes in `text` (its first kMaxLineBytes kept) fed to `check`, read as
// UTF-8 where `utf8`; whether it begins with '?'.
bool checkbytes(Tfilecheck &check, const char *text, long long length, long number, bool utf8,
                bool byteordermark) {
  const size_t skip = utf8 && number == 1 && byteordermark ? 3 : 0;
  const bool kept = length <= static_cast<long long>(kMaxLineBytes);
  Tcheckedline line = {number, text[skip], static_cast<unsigned long long>(length), 0, 0};
  if (utf8 && kept) line.length = utf8length(text + skip, static_cast<size_t>(length) - skip);
  if (kept && wantsfields(check, number)) measurefields(text + skip, utf8, line);
  checkline(check, line);
  return line.first == '?';
}

// Whether no question's block is open in an encoding the file may still be in.
bool betweenblocks(const Tfilecheck checks[2], bool utf8possible) {
  return (checks[kCp437].failed || blocksclosed(checks[kCp437])) &&
         (!utf8possible || checks[kUtf8].failed || blocksclosed(checks[kUtf8]));
}

}  // namespace

bool startpass(Tlinereader &reader, Tstartup &record, Tblocks &blocks) {
  Tdigest digest;
  blocks = Tblocks();
  reader.digest = &digest;
  reader.blocks = &blocks;
  Tfilecheck checks[2];
  bool firstquestion[2] = {false, false};
  long below = 0;  // lines below line 1 that begin with '?'
  off_t question[kMaxQuestions];
  char text[kMaxLineBytes + 3];
  bool stopped = false;    // refused in both encodings alike: no need to go on
  bool linesdone = false;  // refused in both: only the encoding is still to be found
  long number = 0;
  while (!linesdone) {
    // Empty lines where no block is open change nothing but the count.
    if (number > 0 && betweenblocks(checks, reader.valid)) {
      number += skipemptylines(reader, LONG_MAX);
    }
    const off_t start = reader.linestart;
    const long long length = readline(reader, text, kMaxLineBytes, kMaxLineBytes);
    if (length < 0) break;
    ++number;
    for (int encoding : {kCp437, kUtf8}) {
      Tfilecheck &check = checks[encoding];
      if (check.failed || (encoding == kUtf8 && !reader.valid)) continue;
      const bool opens =
          checkbytes(check, text, length, number, encoding == kUtf8, reader.byteordermark);
      if (number == 1) firstquestion[encoding] = opens;
    }
    if (number == 1) {
      // The class line's own digest, so that loading the class list reads it alone.
      feeddigest(reader, readposition(reader));
      blocks.classlineend = readposition(reader);
      blocks.classline = digest.value();
    } else if (text[0] == '?') {
      if (below < kMaxQuestions) question[below] = start;
      ++below;
    }
    const Tfilecheck &cp437 = checks[kCp437];
    const Tfilecheck &utf8 = checks[kUtf8];
    stopped = cp437.failed && (!reader.valid || (utf8.failed && utf8.fault == cp437.fault &&
                                                 utf8.faultline == cp437.faultline));
    linesdone = cp437.failed && (!reader.valid || utf8.failed);
  }
  if (!linesdone && !reader.failed) closeblocks(reader);
  reader.digest = nullptr;
  reader.blocks = nullptr;
  if (reader.failed) return false;
  record.encodingknown = false;
  if (!stopped) {
    checkend(checks[kCp437]);
    if (reader.valid) checkend(checks[kUtf8]);
    if (!findencoding(reader, record)) return false;
  }
  const int encoding = record.encodingknown && record.utf8 ? kUtf8 : kCp437;
  const Tfilecheck &check = checks[encoding];
  record.refused = check.failed;
  record.faultline = check.faultline;
  record.fault = check.fault;
  const int first = firstquestion[encoding] ? 1 : 0;
  const long count = std::min<long>(below + first, kMaxQuestions);
  record.questions = static_cast<int>(count);
  if (first) record.question[0] = 0;
  for (long q = first; q < count; ++q) record.question[q] = question[q - first];
  return true;
}

bool findencoding(Tlinereader &reader, Tstartup &record) {
  if (record.encodingknown) return true;
  char text[kMaxLineLength + 3];
  // Once the bytes cannot be UTF-8 the rest does not count.
  while (reader.valid && readline(reader, text, kMaxLineLength) >= 0) {
  }
  if (reader.failed) return false;
  // UTF-8 going beyond ASCII, every sequence whole.
  record.utf8 = reader.valid && reader.beyondascii && !reader.sniffer.inside();
  record.encodingknown = true;
  return true;
}
