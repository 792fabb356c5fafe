#pragma once
// The live view's access token: 32 random bytes from the kernel's generator as 64 hex
// digits, made once per start, and a comparison whose time does not depend on where two
// tokens differ.

#include <string>
#include <string_view>

namespace remote {

/// A fresh token; "" when the kernel gave no random bytes (the view then does not start).
std::string MakeToken();
/// True when `given` equals `token`; the time taken depends only on the lengths.
bool SameToken(std::string_view given, std::string_view token);

}  // namespace remote
