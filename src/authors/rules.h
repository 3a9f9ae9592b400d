// SPDX-License-Identifier: MIT
// The rules of the authors' check, on the quiz as the check reads it: each question's checks as
// it is read, and the whole file's once it is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/authors/findings.h"
#include "src/authors/quiz.h"

namespace authors {

// The names under the answers kept to compare with the lines above the first question.
constexpr size_t kNamesKept = 64;

// Listens to the reading: silencers go to the findings, each question read is checked at once,
// and what the checks of the whole file need of it is gathered.
class Rules : public QuizListener {
 public:
  explicit Rules(Findings &findings) : findings_(findings) {}
  void silencer(long line, const std::string &ids, bool wholeFile) override;
  void question(const Quiz &quiz, const Question &question) override;

  // The warnings about the whole file, once it is read.
  void checkfile(const Quiz &quiz);
  // Once every finding is in and sorted: the findings that follow from a wrong line 1 folded
  // into it, and the hints on what each class can reach.
  void notefile(const Quiz &quiz);

 private:
  Findings &findings_;
  std::vector<std::string> unknown_;  // the first names that credit nothing
  std::vector<std::string> names_;    // the first names under the answers
  uint64_t blankLed_ = 0;             // classes whose names begin with a blank that keeps them
  std::vector<uint64_t> always_;      // for each class, what every answer for it also credits
  uint64_t credited_ = 0;
};

}  // namespace authors
