# SPDX-License-Identifier: MIT
# The in-process player of the quiz (tests/harness.cpp), shared by the test suite and the fuzz
# targets: whichever of them is configured first defines it, the other reuses it.
include_guard(GLOBAL)

add_library(quiz_harness STATIC ${PROJECT_SOURCE_DIR}/tests/harness.cpp)
target_link_libraries(quiz_harness PUBLIC authors quiz questionfile console text)
