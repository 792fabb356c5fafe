/*
 * Serves GPIB sessions through a '++' adapter by passing each call, with the session's own
 * address, on to an AdapterLink. The backend keeps just that address and the termination
 * character; locking, addressing and the running read belong to the link, so several sessions can
 * take turns on it. Opening and listing both parse the alias target first, then acquire the link,
 * which lives as long as someone holds it.
 */
#include "visa/gpib_adapter_backend.h"

#include "visa/gpib_adapter_link.h"

namespace visa {
namespace {

// One session's view of the shared adapter: its address and read termination.
class GpibAdapterBackend final : public Backend {
 public:
  GpibAdapterBackend(std::shared_ptr<AdapterLink> link, GpibAddress address)
      : link_(std::move(link)), address_(address) {}

  Chunk Fill(std::uint8_t* buf, std::size_t max, TimePoint deadline) override {
    return link_->Read(address_, termchar_en_, termchar_, buf, max, deadline);
  }
  ViStatus Write(const std::uint8_t* data, std::size_t n, bool end, TimePoint deadline, std::size_t* written) override {
    return link_->Write(address_, data, n, end, deadline, written);
  }
  // Nothing is sent here: the next Fill hands both values to the link, which ends a running read
  // whose command no longer matches them.
  ViStatus ConfigureTermination(bool termchar_en, std::uint8_t termchar) override {
    termchar_en_ = termchar_en;
    termchar_ = termchar;
    return VI_SUCCESS;
  }
  ViStatus Clear(std::chrono::milliseconds, TimePoint deadline) override {
    return link_->DeviceClear(address_, deadline);
  }
  // Acts on the whole link, so a read running for another session on this adapter ends too.
  ViStatus DiscardInput() override { return link_->DiscardInput(); }
  ViStatus ReadStatusByte(ViUInt16* stb, TimePoint deadline) override {
    return link_->SerialPoll(address_, stb, deadline);
  }

 private:
  std::shared_ptr<AdapterLink> link_;
  GpibAddress address_;
  // A session starts with the termination character off, as its attributes do.
  bool termchar_en_ = false;
  std::uint8_t termchar_ = '\n';
};

}  // namespace

std::unique_ptr<Backend> OpenGpibAdapterBackend(const std::string& target, const ResourceName& name,
                                                base::Clock& clock, TimePoint deadline, ViStatus* status,
                                                std::string* why) {
  AdapterTarget t;
  if (name.intf != Interface::Gpib) {
    *status = VI_ERROR_INV_SETUP;
    *why = "a GPIB adapter serves GPIB resources only";
    return nullptr;
  }
  if (!ParseAdapterTarget(target, &t, why)) {
    *status = VI_ERROR_INV_SETUP;
    return nullptr;
  }
  auto link = AdapterLink::Acquire(t, clock, deadline, status, why);
  if (!link) return nullptr;
  return std::make_unique<GpibAdapterBackend>(std::move(link), GpibAddress{name.primary, name.secondary});
}

std::vector<ResourceName> ListAdapterBoard(const std::string& target, std::uint16_t board, base::Clock& clock) {
  std::vector<ResourceName> found;
  AdapterTarget t;
  std::string why;
  ViStatus status = VI_SUCCESS;
  if (!ParseAdapterTarget(target, &t, &why)) return found;
  // The link goes again with the list, so the port is free for the sessions that follow.
  const auto link = AdapterLink::Acquire(t, clock, clock.Now() + std::chrono::seconds(1), &status, &why);
  if (!link) return found;
  // The one-second deadline above covers connecting and setup alone. A silent address costs up to
  // 130 ms (30 ms probe plus 100 ms link delay), so an empty board takes about 3.9 s.
  for (std::uint16_t pad = 1; pad <= 30; ++pad) {
    if (!link->Answers(pad)) continue;
    ResourceName n;
    n.intf = Interface::Gpib;
    n.board = board;
    n.primary = pad;
    found.push_back(n);
  }
  return found;
}

}  // namespace visa
