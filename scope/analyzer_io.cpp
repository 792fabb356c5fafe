/*
 * Sends command strings to the analyzer and polls for packed replies, whose four-byte words are
 * then decoded by index. A query has to be sent first, and the reader must ask for exactly the
 * byte count it yields.
 */
#include "scope/analyzer_io.h"

#include <chrono>
#include <cstring>

#include "driver/blocks.h"
#include "resources/quenda_uir.h"
#include "state/byte_image.h"

namespace scope {

int Send(state::State& s, const std::string& command) {
  if (!s.varox) return VI_ERROR_INV_OBJECT;
  return s.varox->VAROX_writeInstrData(s.id, command.c_str());
}

int ReadReply(ui::Ui& ui, state::State& s, void* out, int bytes) {
  if (!s.varox) return VI_ERROR_INV_OBJECT;
  base::Clock& clock = ui.clock();
  const auto deadline = clock.Now() + std::chrono::milliseconds(driver::blocks::kBlockTimeoutMs);
  for (;;) {
    ViInt32 got = 0;
    const ViStatus rc =
        s.varox->VAROX_CreadInstrDataBinary(s.id, bytes, static_cast<ViByte*>(out), &got);
    // Only -999, nothing arrived yet, is retried. The deadline is tested after a read, so at least
    // one read takes place.
    if (rc != -999) {
      if (rc < 0) return rc;
      return got == bytes ? 0 : -5;
    }
    if (clock.Now() >= deadline) return VI_ERROR_TMO;
    clock.SleepFor(std::chrono::milliseconds(1));
  }
}

std::int32_t IntAt(const std::uint8_t* bytes, int word) {
  return static_cast<std::int32_t>(state::LittleWord(bytes + 4 * word));
}

float RealAt(const std::uint8_t* bytes, int word) {
  const std::uint32_t w = state::LittleWord(bytes + 4 * word);
  float f;
  // Copies the bit pattern, where a numeric cast would convert the value: 0x3F800000 becomes 1.0.
  std::memcpy(&f, &w, sizeof f);
  return f;
}

void CommandFailed(ui::Ui& ui, state::State& s, const std::string& text) {
  ui.SetValue(s.panels.panelHandle, res::main_panel::kConnectionLed, 0);
  ui.MessagePopup("Error", text);
}

}  // namespace scope
