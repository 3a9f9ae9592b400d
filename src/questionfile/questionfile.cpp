// SPDX-License-Identifier: MIT
// The question file open for reading: a run plays the file it checked or ends, for the
// file's identity and each round's block are held against what the start-up pass found.
#include "src/questionfile/questionfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

struct Tquestionfile {
  int fd = -1;
  Treadresult result;
  Tidentity identity;
  Tstartup scan;
  Tblocks blocks;
  Tlinereader text;  // the start-up's reader, kept where the encoding is still to be found
  Tlinereader round;
  bool roundopen = false;
  bool roundended = false;  // the last line read met the end of the text
  Tdigest rounddigest;      // of the round's block
  uint64_t roundexpected = 0;
  unsigned char textraw[kTextChunk];
  unsigned char roundraw[kRoundRawChunk];
};

namespace {

// Whether every read so far went well: a refusal is no failure to read.
bool readable(const Tquestionfile &file) {
  return file.result.what == kNoFailure || file.result.what == kRefused;
}

// Keeps the first failure; a refusal gives way to a failed read, which is worse.
bool failed(Tquestionfile &file, Treadfailure what, int error = 0) {
  if (readable(file)) {
    file.result = Treadresult();
    file.result.what = what;
    file.result.error = error;
  }
  return false;
}

bool settleencoding(Tquestionfile &file) {
  if (findencoding(file.text, file.scan)) return true;
  return failed(file, kUnreadable, file.text.error);
}

// The start-up: the file's kind, the pass, and the identity again after it.
void openingpass(Tquestionfile &file, void (*notice)()) {
  struct stat status;
  if (statfile(file.fd, &status) != 0) {
    failed(file, kUnreadable, errno);
    return;
  }
  if (S_ISDIR(status.st_mode)) {
    failed(file, kFolder);
    return;
  }
  if (!S_ISREG(status.st_mode)) {
    failed(file, kNotPlain);
    return;
  }
  file.identity = {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
  for (Tlinereader *reader : {&file.text, &file.round}) {
    reader->fd = file.fd;
    reader->size = status.st_size;
    reader->notice = notice;
  }
  file.text.raw = file.textraw;
  file.text.room = sizeof file.textraw;
  file.round.raw = file.roundraw;
  file.round.room = sizeof file.roundraw;
  startreading(file.text, 0);
  if (!startpass(file.text, file.scan, file.blocks)) {
    failed(file, kUnreadable, file.text.error);
    return;
  }
  Tidentity after;
  if (!identify(file.fd, after) || !sameidentity(file.identity, after)) {
    failed(file, kChanged);
    return;
  }
  if (file.scan.refused) {
    file.result.what = kRefused;
    file.result.line = file.scan.faultline;
    file.result.fault = file.scan.fault;
  }
}

// Opens a round's reading at `offset`, its bytes up to `end` held against `expected`.
bool openround(Tquestionfile &file, off_t offset, off_t end, uint64_t expected,
               bool asfiled = false) {
  if (file.roundopen) return failed(file, kUnreadable);
  // The identity is not asked for here: it is compared after every round's read, so before the
  // next round's read as well, with nothing read between.
  if (!readable(file) || !settleencoding(file)) return false;
  file.round.decode = file.scan.utf8 && !asfiled;
  startreading(file.round, offset);
  file.rounddigest = Tdigest();
  file.round.digest = end > offset ? &file.rounddigest : nullptr;
  file.round.digestend = end;
  file.roundexpected = expected;
  file.roundopen = true;
  file.roundended = false;
  return true;
}

}  // namespace

Tquestionfile *openquestionfile(const char *name, void (*notice)()) {
  // Not waiting for a writer, should the name be a pipe; only a plain file is a question file:
  // a pipe or a device could keep the reader waiting, or reading, for ever.
  const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) return openquestionfilefd(fd, notice);
  const int error = errno;
  Tquestionfile *file = new (std::nothrow) Tquestionfile;
  if (file != nullptr) failed(*file, error == ENOENT ? kMissing : kUnreadable, error);
  return file;
}

Tquestionfile *openquestionfilefd(int fd, void (*notice)()) {
  Tquestionfile *file = new (std::nothrow) Tquestionfile;
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  file->fd = fd;
  openingpass(*file, notice);
  return file;
}

void closequestionfile(Tquestionfile *file) {
  if (file == nullptr) return;
  if (file->fd >= 0) close(file->fd);
  delete file;
}

const Treadresult &readresult(const Tquestionfile *file) {
  return file->result;
}

bool openfailed(const Tquestionfile *file) {
  return !readable(*file);
}

int questioncount(const Tquestionfile *file) {
  return file->scan.questions;
}

bool readasutf8(Tquestionfile *file) {
  return settleencoding(*file) && file->scan.utf8;
}

Treadfailure filestate(Tquestionfile *file) {
  Tidentity now;
  if (file->result.what == kChanged || !identify(file->fd, now) ||
      !sameidentity(file->identity, now)) {
    return kChanged;
  }
  if (!readable(*file) || file->text.failed || file->round.failed) return kUnreadable;
  return kNoFailure;
}

bool openquestion(Tquestionfile *file, int n, bool asfiled) {
  if (n < 0 || n >= file->scan.questions) return failed(*file, kUnreadable);
  const off_t offset = file->scan.question[n];
  // The block that begins here, whose bytes the round's reads are compared with.
  const Tblocks &blocks = file->blocks;
  const off_t *start = std::lower_bound(blocks.start, blocks.start + blocks.count, offset);
  if (start == blocks.start + blocks.count || *start != offset) {
    return openround(*file, offset, offset, 0, asfiled);
  }
  const int block = static_cast<int>(start - blocks.start);
  return openround(*file, offset, blocks.start[block + 1], blocks.digest[block], asfiled);
}

long long nextline(Tquestionfile *file, char *text, size_t keep) {
  const long long length = readline(file->round, text, keep);
  file->roundended = length < 0;
  return length;
}

bool atendoffile(const Tquestionfile *file) {
  return file->roundended;
}

bool closequestion(Tquestionfile *dat) {
  Tquestionfile &file = *dat;
  if (!file.roundopen) return failed(file, kUnreadable);
  file.roundopen = false;
  Tlinereader &round = file.round;
  bool changed = false;
  if (!round.failed && round.digest != nullptr) {
    // What the round has read of its block, and then the rest, which it had no need to read.
    feeddigest(round, round.bufferstart + static_cast<off_t>(round.end));
    while (round.digested < round.digestend) {
      const size_t room = static_cast<size_t>(
          std::min<off_t>(sizeof file.roundraw, round.digestend - round.digested));
      const ssize_t got = readat(file.fd, file.roundraw, room, round.digested);
      if (got < 0) {
        round.failed = true;
        round.error = errno;
      }
      if (got <= 0) break;
      file.rounddigest.add(file.roundraw, static_cast<size_t>(got));
      round.digested += got;
    }
    changed = !round.failed &&
              (round.digested < round.digestend || file.rounddigest.value() != file.roundexpected);
  }
  round.digest = nullptr;
  Tidentity now;
  if (changed || !identify(file.fd, now) || !sameidentity(file.identity, now)) {
    return failed(file, kChanged);
  }
  if (round.failed) return failed(file, kUnreadable, round.error);
  return readable(file);
}

bool readclassline(Tquestionfile *file, char *text) {
  if (openround(*file, 0, file->blocks.classlineend, file->blocks.classline)) {
    nextline(file, text);
    if (closequestion(file)) return true;
  }
  // A line read from a file found changed is none.
  std::memset(text, 0, 3);
  return false;
}
