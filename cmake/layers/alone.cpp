// SPDX-License-Identifier: MIT
// An empty program that one library is linked into whole, with only the libraries below it: a
// call from that library into one above it is then a symbol that nothing defines.
int main() {
  return 0;
}
