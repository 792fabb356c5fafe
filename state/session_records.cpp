/*
 * Copies the AsParam, Iface and VaroxIdentity records to fixed-size byte images and back, and
 * keeps file paths within the room AsParam has for them. One field list per record drives both
 * WriteImage and ReadImage, so a field moved in the list moves in both directions at once.
 */
#include "state/session_records.h"

#include <cstring>

#include "state/as_param.h"

namespace state {
namespace {

// A function template cannot be passed as an argument by itself, so each list is wrapped in a
// generic lambda, which takes the const record of a write and the mutable one of a read.
constexpr auto kAsParamFields = [](auto& io, auto& r) { AsParamFields(io, r); };
constexpr auto kIfaceFields = [](auto& io, auto& r) { IfaceFields(io, r); };
constexpr auto kVaroxFields = [](auto& io, auto& r) { VaroxFields(io, r); };

}  // namespace

std::array<std::uint8_t, kAsParamSize> ByteImage(const AsParam& rec) {
  return WriteImage<kAsParamSize>(rec, kAsParamFields);
}
std::size_t Serialise(std::span<const std::uint8_t> image, AsParam* rec) {
  return ReadImage(image, rec, kAsParamFields);
}

std::array<std::uint8_t, kIfaceSize> ByteImage(const Iface& rec) {
  return WriteImage<kIfaceSize>(rec, kIfaceFields);
}
std::size_t Serialise(std::span<const std::uint8_t> image, Iface* rec) {
  return ReadImage(image, rec, kIfaceFields);
}

std::array<std::uint8_t, kVaroxSize> ByteImage(const VaroxIdentity& rec) {
  return WriteImage<kVaroxSize>(rec, kVaroxFields);
}
std::size_t Serialise(std::span<const std::uint8_t> image, VaroxIdentity* rec) {
  return ReadImage(image, rec, kVaroxFields);
}

// An empty result means the path fits; a path of exactly kFileNameMost characters still does.
std::string PathTooLong(std::string_view path) {
  if (path.size() <= kFileNameMost) return {};
  return "The path is too long (" + std::to_string(path.size()) + " characters, at most " +
         std::to_string(kFileNameMost) + "):\n" + std::string(path) + "\nchoose a shorter one";
}

// Longer text is cut to leave room for the terminator. Clearing the whole field first keeps the
// tail of an earlier, longer name out of the byte image; `text` must therefore not point into
// rec->file_name.
void SetFileName(AsParam* rec, const char* text) {
  std::size_t n = std::strlen(text);
  if (n >= sizeof(rec->file_name)) n = sizeof(rec->file_name) - 1;
  std::memset(rec->file_name, 0, sizeof(rec->file_name));
  std::memcpy(rec->file_name, text, n);
}

}  // namespace state
