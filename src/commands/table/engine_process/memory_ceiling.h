#pragma once
// The engine process's memory ceiling (`--memory-mb`) is a bound on its
// resident memory: what the process already holds when it starts, plus what
// DuckDB may use, plus what DuckDB holds outside its own accounting, stays
// under it. This file turns the ceiling into the settings that keep it
// (plan_memory) and reads and releases the process's memory for the watchdog.
#include <cstdint>
#include <optional>

namespace gw::table::engine_process {

struct ProcessMemory {
  std::uint64_t resident_bytes = 0;
  std::uint64_t address_space_bytes = 0;
};

struct MemoryPlan {
  std::uint64_t ceiling_bytes = 0;
  // memory_limit of each DuckDB database the process opens.
  std::uint64_t engine_limit_mb = 0;
  // Threads of each DuckDB database: DuckDB needs about 125 MB per thread,
  // and with less each thread's hash tables and reader buffers fail the query
  // before it spills.
  int engine_threads = 1;
  // Above this resident size the allocator is told to return the pages it
  // keeps after a free (DuckDB's allocator keeps them for about a second).
  std::uint64_t release_above_bytes = 0;
  // RLIMIT_AS: only a backstop against a runaway allocation, far above what
  // spilling queries reserve, so that it never fails one before DuckDB spills.
  std::uint64_t address_space_bytes = 0;
};

MemoryPlan plan_memory(std::uint64_t ceiling_mb, const ProcessMemory& at_start, unsigned cores);

// The calling process's resident size and address space (/proc/self/statm).
std::optional<ProcessMemory> read_process_memory();

// Gives the pages freed memory still occupies back to the system: DuckDB's
// allocator's (when the library exposes its control call) and, when
// `thorough`, the C library's heap as well (slower: it walks every arena).
void release_cached_memory(bool thorough);

}  // namespace gw::table::engine_process
