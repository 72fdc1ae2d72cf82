// The module's entry routine on Windows. It only turns off the thread attach and detach
// notifications; it allocates nothing, starts no thread, initialises no state and never makes
// the load fail.
#include "module/entry_probe.h"
#include "platform/kernel.h"

#if defined(__MINGW32__)
// DisableThreadLibraryCalls fails for a module with a static TLS directory, and the MinGW
// runtime gives every DLL one (tlssup.o, pulled in only for this callback pointer). The module
// has no thread-local state of its own (thread_local uses emulated TLS here), so it defines the
// pointer as null: the runtime then skips the callback and the linker leaves the TLS directory out.
extern "C" {
extern const PIMAGE_TLS_CALLBACK __dyn_tls_init_callback;
const PIMAGE_TLS_CALLBACK __dyn_tls_init_callback = nullptr;
}
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  VESK_ENTRY_PROBE_COUNT(reason);
  if (reason == DLL_PROCESS_ATTACH) {
    vesk::platform::DisableThreadLibraryCalls(module);
  }
  return TRUE;
}
