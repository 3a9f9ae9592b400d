// The question file in text mode: carriage returns dropped, Ctrl-Z ends the file, and a file in
// UTF-8 read as the console's CP437 bytes.
#pragma once

#include <cstdio>

// Opens `name` read-only as a stream with those rules; rewinding it starts over. Returns null
// when the file cannot be opened or read (a folder, no permission, a read error).
FILE *opentextmode(const char *name);

// Whether the bytes up to the first Ctrl-Z are valid UTF-8 with at least one character beyond
// ASCII; such a file is converted, any other is taken byte for byte.
bool isutf8text(const unsigned char *bytes, size_t length);
