// Storage of the test-only entry routine's call counters.
#include "module/entry_probe.h"

long vesk_entry_probe_counts[4] = {0, 0, 0, 0};
long* volatile vesk_entry_probe_sink = nullptr;
