#include "sim/vedra_link.h"

#include <cstdio>
#include <cstdlib>

namespace sim {

std::string VedraLink::Query(std::string_view line) {
  analyzer_.Write(std::string(line) + "\n");
  std::string reply;
  for (;;) {
    std::string part = analyzer_.Read(4096, clock_.Now());
    if (part.empty()) return reply;
    reply += part;
  }
}

std::string VedraLink::QueryText(std::string_view line) {
  std::string reply = Query(line);
  if (!reply.empty() && reply.back() == '\n') reply.pop_back();
  // "#", a digit count d, d digits of length, the data: one IEEE 488.2 definite block.
  if (reply.size() >= 2 && reply[0] == '#' && reply[1] >= '1' && reply[1] <= '9') {
    const std::size_t digits = static_cast<std::size_t>(reply[1] - '0');
    const std::size_t length = std::strtoul(reply.substr(2, digits).c_str(), nullptr, 10);
    if (reply.size() == 2 + digits + length) return reply.substr(2 + digits);
  }
  return reply;
}

bool VedraLink::Configure(std::string_view line) {
  const bool completed = QueryText(line) == "1";
  // Reading the event status register also clears it for the next line.
  return QueryText("*ESR?") == "0" && completed;
}

VedraStamp VedraLink::Now() {
  // "LANG" is the same word in both languages; the date and time queries are SHORT
  // only, and their text form is the one read here.
  Query("LANG SHORT");
  Query("FRMT ASCII");
  const std::string reply = Query("DATE?;TIME?");
  // Text replies show each packed field by its hexadecimal digits, which are the
  // decimal digits of the field, so reading them as hexadecimal gives the word back.
  unsigned day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  int used = 0;
  if (std::sscanf(reply.c_str(), "%2x-%2x-%4x;%2x:%2x:%2x%n", &day, &month, &year, &hour, &minute,
                  &second, &used) != 6 ||
      used != 19)
    return {};
  VedraStamp s;
  s.date = day | (month << 8) | (year << 16);
  s.time = (hour << 24) | (minute << 16) | (second << 8);
  s.text = reply.substr(0, 19);
  s.text[10] = ' ';
  return s;
}

}  // namespace sim
