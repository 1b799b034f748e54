// The engine's log line.
#pragma once

// One line of at most 2046 characters, with a newline, on standard output.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
