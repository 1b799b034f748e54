// Linked into every test program. SDL and the GL driver unload the libraries
// they opened when the last window or context goes; LeakSanitizer then meets
// their leftovers in an "<unknown module>" that no suppression can name, and a
// clean test fails at exit at random. A test program never needs the memory
// back, so unloading is made a no-op: every module stays named until exit.
#include <dlfcn.h>

extern "C" int dlclose(void*) { return 0; }
