/*
 * Compares two set-ups by the byte images the program's writer makes of them, then by the lists
 * and texts held in memory, so that a failure names both the first differing byte and the field.
 */
#pragma once
// Two set-ups are the same when the file would hold the same bytes for both.

#include <gtest/gtest.h>

#include "setupfile/setup_image.h"

namespace setupfile_test {

inline void ExpectSame(const setupfile::SetupRecords& a, const setupfile::SetupRecords& b) {
  const std::vector<std::uint8_t> x = setupfile::SetupImage(a), y = setupfile::SetupImage(b);
  // Stops at the first difference or at the shorter image's end; only with equal sizes as well are
  // the images equal.
  std::size_t at = 0;
  while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
  EXPECT_EQ(at, x.size()) << "the images differ from byte " << at << " on";
  EXPECT_EQ(x.size(), y.size());
  ASSERT_EQ(a.items.size(), b.items.size());
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    EXPECT_EQ(a.items[i].text, b.items[i].text) << i;
    EXPECT_EQ(a.items[i].value, b.items[i].value) << i;
    EXPECT_EQ(a.items[i].checked, b.items[i].checked) << i;
  }
  EXPECT_EQ(a.formula, b.formula);
  EXPECT_EQ(a.command_text, b.command_text);
  EXPECT_EQ(a.description.identity, b.description.identity);
  EXPECT_EQ(a.description.sensors, b.description.sensors);
  EXPECT_EQ(a.description.options, b.description.options);
}

}  // namespace setupfile_test
