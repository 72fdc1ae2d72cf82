// A test-only build of the entry routine counts its calls by reason, so a test can show which
// notifications reach it. The module itself is built without VESK_ENTRY_PROBE: the macro is empty.
#pragma once

#if defined(VESK_ENTRY_PROBE)
// Calls per reason code (0 detach, 1 attach, 2 thread attach, 3 thread detach), and an optional
// counter array of the loading program that also sees the calls made while the probe unloads.
extern "C" __declspec(dllexport) long vesk_entry_probe_counts[4];
extern "C" __declspec(dllexport) long* volatile vesk_entry_probe_sink;
#define VESK_ENTRY_PROBE_COUNT(reason)                              \
  do {                                                              \
    if ((reason) < 4) {                                             \
      ++vesk_entry_probe_counts[(reason)];                          \
      if (vesk_entry_probe_sink) ++vesk_entry_probe_sink[(reason)]; \
    }                                                               \
  } while (0)
#else
#define VESK_ENTRY_PROBE_COUNT(reason) ((void)0)
#endif
