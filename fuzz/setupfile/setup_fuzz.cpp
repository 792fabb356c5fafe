// Both configuration-file readers on arbitrary bytes (the first byte picks the format).
// Neither may read or write out of bounds, and whatever one accepts, the program can
// save and read back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "setupfile/setup_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace setupfile;
  const Format format = data[0] & 1 ? Format::kOlder : Format::kCurrent;
  const std::span<const std::uint8_t> file(data + 1, size - 1);
  const Description now{{"VARO4", "Maker", "12345", "1.02"},
                        {"No clamp", "Clamp 100 A", "No clamp", "No clamp"},
                        {1, 0, 1}};
  SetupRecords loaded;
  if (ReadSetup(file, format, now, &loaded).end == ReadOutcome::End::kRefused) return 0;
  const std::vector<std::uint8_t> saved = SetupImage(loaded);
  SetupRecords again;
  const ReadOutcome back = ReadSetup(saved, Format::kCurrent, loaded.description, &again);
  if (back.end != ReadOutcome::End::kComplete || SetupImage(again) != saved) __builtin_trap();
  return 0;
}
