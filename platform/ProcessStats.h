// What the running process costs: its resident memory and the processor
// time of the calling thread, for the program's own soak figures.
#pragma once
#include <cstdint>

namespace platform {

// The resident set now and its peak so far, in kB; 0 when unknown.
int64_t ResidentKb();
// Hands the pages of freed heap blocks back to the system. The allocator
// keeps them otherwise, and a later allocation that lands on pages not
// touched before raises the resident size though nothing more is held.
void ReturnFreedMemory();
int64_t PeakResidentKb();
// Processor time the calling thread has used, and a monotonic wall clock,
// in milliseconds with sub-millisecond resolution.
double ThreadCpuMs();
double WallMs();

}  // namespace platform
