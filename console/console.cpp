// SPDX-License-Identifier: MIT
// The quiz-facing console: every call works on the one screen model, and the front end is
// asked only to show it at a wait for a key and at the end.
#include "console/console.h"

namespace console {
namespace {

Screen model;
Frontend *active = nullptr;

}  // namespace

void Frontend::writeExplanations(FILE *errors) {
  std::fputs(explanations_.c_str(), errors);
  std::fflush(errors);
  explanations_.clear();
}

void attach(Frontend *frontend) {
  active = frontend;
  model.clear();
}

void detach() {
  active = nullptr;
}

const Screen &screen() {
  return model;
}

void clear() {
  model.clear();
}
void moveTo(int column, int row) {
  model.moveTo(column, row);
}
int column() {
  return model.column();
}
int row() {
  return model.row();
}
void put(const char *text) {
  model.put(text);
}
void put(const char *text, size_t length) {
  model.put(text, length);
}

// A wait with no one to ask ends the quiz, as a closed keyboard does.
int readKey() {
  return active != nullptr ? active->waitForKey(model) : '0';
}
void finish() {
  if (active != nullptr) active->finish(model);
}
void report(const char *message) {
  if (active != nullptr) active->report(message);
}
void explain(const char *text) {
  if (active != nullptr) active->explain(text);
}
void checkSignals() {
  if (active != nullptr) active->checkSignals();
}
bool tellsItems() {
  return active != nullptr && active->tellsItems();
}

void say(const char *text) {
  if (active != nullptr) active->say(text);
}
void ask(const char *prompt) {
  if (active != nullptr) active->ask(prompt);
}
void echo(const char *key) {
  if (active != nullptr) active->echo(key);
}
void sayAsFiled(const char *cp437, const char *filed) {
  if (active != nullptr) active->sayAsFiled(cp437, filed);
}

}  // namespace console
