#include "root/host.h"

#include <algorithm>
#include <thread>

namespace gw {

namespace {
std::size_t worker_threads() { return std::max(2u, std::thread::hardware_concurrency()); }
// File and SQL jobs are bounded so that many concurrent imports cannot
// exhaust memory or file handles; they mostly wait on disk, so a few more than cores.
std::size_t blocking_threads() { return std::clamp(std::thread::hardware_concurrency() * 2u, 4u, 16u); }
}  // namespace

Host::Host() : Host(endpoints_from_environment()) {}

Host::Host(Endpoints endpoints)
    : workers_(worker_threads()),
      blocking_(blocking_threads()),
      dispatcher_(registry_, permissions_, workers_, blocking_),
      endpoints_(std::move(endpoints)) {}

Host::~Host() = default;

}  // namespace gw
