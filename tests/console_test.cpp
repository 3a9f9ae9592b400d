#include <gtest/gtest.h>

#include "console/screen.h"

TEST(Screen, Starts) {
  console::Screen s;
  EXPECT_EQ(1, s.column());
}
