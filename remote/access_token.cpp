/*
 * Creates random access tokens and compares a given one with the expected one.
 */
#include "remote/access_token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace remote {

std::string MakeToken() {
  unsigned char bytes[32];
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked, so the loop goes on until all 32 are filled.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

bool SameToken(std::string_view given, std::string_view token) {
  // An empty token matches nothing, not even an empty `given`.
  if (token.empty() || given.size() != token.size()) return false;
  // volatile keeps the compiler from leaving the loop at the first difference.
  volatile std::uint8_t diff = 0;
  for (std::size_t i = 0; i < token.size(); ++i)
    diff = diff | static_cast<std::uint8_t>(given[i] ^ token[i]);
  return diff == 0;
}

}  // namespace remote
