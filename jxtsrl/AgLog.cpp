/*
 * Turns a log event into one tab-separated line for the derived class's DoLog, and formats nothing
 * while GetEnabled returns false.
 */
#include "jxtsrl/AgLog.h"

#include <cstdio>

namespace jxtsrl {

void TBaseLoktLog::Log(TLoktLogEvent event, std::string_view text) {
  if (!GetEnabled())
    return;
  std::string line = std::to_string(int(event));
  line += "\t\t";
  line.append(text);
  DoLog(event, line);
}

void TBaseLoktLog::Log(TLoktLogEvent event, uint32_t msgType, int32_t length,
                       std::string_view text) {
  if (!GetEnabled())
    return;
  // The longest head, with two 11-character numbers and eight hex digits, takes 36 characters and
  // fits.
  char head[48];
  std::snprintf(head, sizeof head, "%d\t0x%X\t%d\t\"", int(event), msgType, length);
  std::string line = head;
  line.append(text);
  line += '"';
  DoLog(event, line);
}

} // namespace jxtsrl
