// emscripten 3.1.6's threads have no names (its libc lacks the call): naming one does nothing.
#include <pthread.h>

extern "C" int pthread_setname_np(pthread_t, const char*) { return 0; }
