#pragma once
// Model texts are Windows-1252 bytes (the files need them so); Qt speaks UTF-16.
// Every text shown or typed goes through these two functions.

#include <QString>
#include <string>
#include <string_view>

namespace qtui {

/// Windows-1252 bytes to display text. The five bytes the code page leaves undefined
/// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 code points of the same value so
/// that they survive a round trip.
QString FromModel(std::string_view bytes);

/// Operator text to Windows-1252 bytes; characters the code page lacks become '?'.
std::string ToModel(const QString& text);

/// Button and menu texts: "&" is literal in the model and "__x" marks the mnemonic.
QString MnemonicText(std::string_view label);

}  // namespace qtui
