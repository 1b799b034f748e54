// File tests and path operations on plain C strings.
#pragma once

bool FileExists(const char* path);
// dst := src cut right after its last '/' at index 1 or later; whole otherwise.
// dst must hold strlen(src) + 1 bytes.
void GetDirectory(char* dst, const char* src);
