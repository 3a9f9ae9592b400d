// SPDX-License-Identifier: MIT
// Names compared as the quiz compares them, and as an author may have meant them: other letter
// case, other blanks, a typo.
#pragma once

#include <cstddef>
#include <string>

namespace authors {

// The quiz's own match of a class name against a credited name (strcompare): `prefix` begins
// `text`.
bool isprefix(const std::string &prefix, const std::string &text);
// `text` without blanks, or in small letters (CP437's umlauts too), or both.
std::string folded(const std::string &text, bool dropBlanks, bool foldCase);
// Edits from one to the other, a swap of two neighbours counting as one edit: the typos of an
// author.
size_t editdistance(const std::string &a, const std::string &b);
// How `name` is near the class `kept`, in words, or empty when it is not.
std::string nearness(const std::string &name, const std::string &kept);

}  // namespace authors
