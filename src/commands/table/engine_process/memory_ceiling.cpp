#include "commands/table/engine_process/memory_ceiling.h"

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace gw::table::engine_process {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// DuckDB's share of the room the process has above its start: a spilling
// sort or hash table holds about a fifth more than DuckDB counts (buffers of
// the readers and sort keys outside its accounting), and the process's own
// buffers, stacks and answers need the rest.
constexpr std::uint64_t kEngineShareNumerator = 2;
constexpr std::uint64_t kEngineShareDenominator = 3;
constexpr std::uint64_t kMinEngineLimitMb = 32;
constexpr std::uint64_t kMbPerEngineThread = 125;
// Address space is not memory: DuckDB's allocator and every thread reserve
// far more than they touch (each job thread 64 MiB of stack).
constexpr std::uint64_t kAddressSpaceCeilings = 4;
constexpr std::uint64_t kAddressSpaceAllowance = std::uint64_t{2} << 30;

}  // namespace

MemoryPlan plan_memory(std::uint64_t ceiling_mb, const ProcessMemory& at_start, unsigned cores) {
  MemoryPlan plan;
  plan.ceiling_bytes = ceiling_mb * kMiB;
  const std::uint64_t baseline_mb = (at_start.resident_bytes + kMiB - 1) / kMiB;
  const std::uint64_t room_mb = ceiling_mb > baseline_mb ? ceiling_mb - baseline_mb : 0;
  plan.engine_limit_mb = std::max(kMinEngineLimitMb, room_mb * kEngineShareNumerator / kEngineShareDenominator);
  plan.engine_threads =
      static_cast<int>(std::clamp<std::uint64_t>(plan.engine_limit_mb / kMbPerEngineThread, 1, std::max(1u, cores)));
  plan.release_above_bytes = std::min(plan.ceiling_bytes, at_start.resident_bytes + plan.engine_limit_mb * kMiB);
  plan.address_space_bytes =
      at_start.address_space_bytes + kAddressSpaceCeilings * plan.ceiling_bytes + kAddressSpaceAllowance;
  return plan;
}

std::optional<ProcessMemory> read_process_memory() {
  std::FILE* f = std::fopen("/proc/self/statm", "re");
  if (f == nullptr) return std::nullopt;
  char line[256];
  const bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!got) return std::nullopt;
  // "size resident shared ..." in pages.
  unsigned long long size_pages = 0, resident_pages = 0;
  const char* end = line + std::strlen(line);
  auto first = std::from_chars(line, end, size_pages);
  if (first.ec != std::errc() || first.ptr == end || *first.ptr != ' ') return std::nullopt;
  auto second = std::from_chars(first.ptr + 1, end, resident_pages);
  if (second.ec != std::errc()) return std::nullopt;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return ProcessMemory{resident_pages * page, size_pages * page};
}

void release_cached_memory(bool thorough) {
  // DuckDB allocates through its own copy of jemalloc, which keeps freed pages
  // resident until they have been unused for a second; a spilling query frees
  // and allocates blocks all the time, so those pages add up to more than
  // DuckDB's limit. "arena.<all>.purge" returns them now. Looked up at run
  // time: a library without it only loses this release.
  using MallCtl = int (*)(const char*, void*, std::size_t*, void*, std::size_t);
  static const auto mallctl = reinterpret_cast<MallCtl>(::dlsym(RTLD_DEFAULT, "duckdb_je_mallctl"));
  if (mallctl != nullptr) (void)mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
  if (thorough) (void)::malloc_trim(0);
}

}  // namespace gw::table::engine_process
