# SPDX-License-Identifier: MIT
# The generator of the largest legal question file, shared by the limits tests and the
# benchmark: whichever of them is configured first defines it, the other reuses it.
include_guard(GLOBAL)

add_library(largest_file STATIC ${PROJECT_SOURCE_DIR}/bench/largest.cpp)
target_link_libraries(largest_file PUBLIC console text)

add_executable(make_largest ${PROJECT_SOURCE_DIR}/bench/make_largest.cpp)
target_link_libraries(make_largest PRIVATE largest_file)
