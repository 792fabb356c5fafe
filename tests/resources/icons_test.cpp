// The toolbar's icon files exist after the build and hold a 24 and a 32 pixel image.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned Le16(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | b[at + 1] << 8;
}
uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
  return Le16(b, at) | static_cast<uint32_t>(Le16(b, at + 2)) << 16;
}

TEST(ToolbarIcons, EveryButtonHasItsIconFile) {
  // The icon of every toolbar button, positions 1 to 24 without the separators.
  const char* const files[] = {
      "ifsetup.ico", "save.ico",     "opencfg.ico",  "delete_it.ico", "delete_same.ico",
      "delete.ico",  "scope.ico",    "trig.ico",     "cont.ico",      "step.ico",
      "viewplot.ico", "initvaro.ico", "go.ico",      "interrupt.ico", "stop.ico",
      "viewp.ico",   "delp.ico",     "clear.ico",    "note.ico"};
  std::set<std::vector<unsigned char>> distinct;
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const auto b = ReadAll(std::string(QUENDA_BUTTONS_DIR) + "/" + name);
    EXPECT_TRUE(distinct.insert(b).second) << "same picture as another button";
    ASSERT_GE(b.size(), 6u + 2 * 16u);
    EXPECT_EQ(Le16(b, 0), 0u);
    EXPECT_EQ(Le16(b, 2), 1u);  // an icon, not a cursor
    const unsigned count = Le16(b, 4);
    ASSERT_EQ(count, 2u);
    std::set<int> sizes;
    for (unsigned i = 0; i < count; ++i) {
      const size_t entry = 6 + 16 * i;
      sizes.insert(b[entry] == 0 ? 256 : b[entry]);
      EXPECT_EQ(b[entry], b[entry + 1]) << "square image";
      const uint32_t size = Le32(b, entry + 8), offset = Le32(b, entry + 12);
      EXPECT_GE(offset, 6 + 16 * count);
      EXPECT_LE(static_cast<uint64_t>(offset) + size, b.size()) << "image data in the file";
      // Image data is a bitmap header (40 bytes) for this size, twice as high for the mask.
      ASSERT_GE(size, 40u);
      EXPECT_EQ(Le32(b, offset), 40u);
      EXPECT_EQ(Le32(b, offset + 4), b[entry]);
      EXPECT_EQ(Le32(b, offset + 8), 2u * b[entry]);
      ASSERT_EQ(Le16(b, offset + 14), 32u) << "colour with alpha";
      // A drawn glyph: neither empty nor a filled square.
      const size_t pixels = size_t{b[entry]} * b[entry];
      ASSERT_LE(offset + 40 + 4 * pixels, b.size());
      size_t covered = 0;
      for (size_t px = 0; px < pixels; ++px) covered += b[offset + 40 + 4 * px + 3] > 0;
      EXPECT_GT(covered, pixels / 10);
      EXPECT_LT(covered, pixels * 95 / 100);
    }
    EXPECT_EQ(sizes, (std::set<int>{24, 32}));
  }
}

}  // namespace
