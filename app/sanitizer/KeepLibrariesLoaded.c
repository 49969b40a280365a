// Linked into every program of the sanitizer build only. Mesa unloads its driver when a window's
// display closes; the memory the driver still points to from its own globals then looks leaked at
// exit, from code LeakSanitizer can no longer name. Keeping every library mapped until exit lets
// the leak check see those pointers, so it reports real leaks only.
#include <dlfcn.h>

int dlclose(void* handle) {
  (void)handle;
  return 0;
}
