/*
 * Gives the table I/O sources one shared logger, inline across them.
 */
#pragma once
#include "core/logger.h"

namespace gw::table::io {
inline const log::Logger kLog("gridwren::commands::table::io");
}  // namespace gw::table::io
