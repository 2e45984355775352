#pragma once
// Columnar copies are built beside the user's wait: one background thread of
// the engine process, at low priority, writes each requested copy with the
// engine's parallel reader into the table cache (analytics/columnar_cache.h)
// under a temporary name and renames it when complete. It has its own engine
// and connection and belongs to no job, so no page, query or cancel waits for
// it; a query that arrives meanwhile reads the file in place.
#include <string>

namespace gw::table::analytics {

// Queues a copy of the file's current contents (CSV, JSON and JSON Lines;
// never Parquet) unless one exists, is queued or being written, or an earlier
// attempt failed for these contents. The calling job's cache folder is used.
// Returns at once.
void request_columnar_copy(const std::string& path);

// Abandons the copy being written (its temporary file is removed) and the
// queue, and waits for the builder's thread. Later requests are ignored.
void stop_columnar_copies();

}  // namespace gw::table::analytics
