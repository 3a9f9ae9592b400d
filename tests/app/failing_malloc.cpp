// SPDX-License-Identifier: MIT
// Preloaded into the built program by the tests of running out of memory: makes the process's
// allocations fail as a small address space or an exhausted machine would. FAILMALLOC_FROM=N
// fails the N-th allocation and every one after it; FAILMALLOC_ABOVE=S fails every one of more
// than S bytes; FAILMALLOC_REPORT=PATH writes the number of allocations there at a normal exit.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {

unsigned long counted = 0;
unsigned long failFrom = 0;  // 0: none by number
size_t failAbove = 0;        // 0: none by size
const char *report = nullptr;

__attribute__((constructor)) void readSettings() {
  if (const char *from = std::getenv("FAILMALLOC_FROM")) failFrom = std::strtoul(from, nullptr, 10);
  if (const char *above = std::getenv("FAILMALLOC_ABOVE")) {
    failAbove = std::strtoul(above, nullptr, 10);
  }
  report = std::getenv("FAILMALLOC_REPORT");
}

__attribute__((destructor)) void writeReport() {
  if (report == nullptr) return;
  int fd = open(report, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  char text[32];
  int length = std::snprintf(text, sizeof text, "%lu\n", counted);
  if (write(fd, text, static_cast<size_t>(length)) < 0) {
    // Nothing to be done at exit; the test sees no number.
  }
  close(fd);
}

bool fails(size_t size) {
  ++counted;
  if ((failFrom != 0 && counted >= failFrom) || (failAbove != 0 && size > failAbove)) {
    errno = ENOMEM;
    return true;
  }
  return false;
}

}  // namespace

extern "C" {
void *malloc(size_t size) {
  return fails(size) ? nullptr : __libc_malloc(size);
}
void *calloc(size_t count, size_t size) {
  return fails(count * size) ? nullptr : __libc_calloc(count, size);
}
void *realloc(void *pointer, size_t size) {
  return fails(size) ? nullptr : __libc_realloc(pointer, size);
}
void *aligned_alloc(size_t alignment, size_t size) {
  return fails(size) ? nullptr : __libc_memalign(alignment, size);
}
void *memalign(size_t alignment, size_t size) {
  return fails(size) ? nullptr : __libc_memalign(alignment, size);
}
int posix_memalign(void **into, size_t alignment, size_t size) {
  if (fails(size)) return ENOMEM;
  *into = __libc_memalign(alignment, size);
  return *into == nullptr ? ENOMEM : 0;
}
}
