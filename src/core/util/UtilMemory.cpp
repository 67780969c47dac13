#include "core/util/Util.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// ---- memory -------------------------------------------------------------------------------

void Util::ClearMemory() {
    // Loaded assets stay cached for the whole run by design and the scene frees what it
    // destroys at once, so there is nothing to unload; what remains is to hand the heap's
    // free pages back to the system.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
