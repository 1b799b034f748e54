/*
 * Formats a message into a fixed buffer, cutting any excess, and prints it.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>

void LogMessage(const char* format, ...) {
  char line[2047];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
}
