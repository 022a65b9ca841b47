#include "startup/Startup.h"

// Leak checking in sanitizer builds: the font library keeps its caches for
// the life of the process on purpose, and so does the desktop bus library
// the toolkit loads; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

int main(int argc, char** argv) { return RunSaver(argc, argv); }
