#pragma once
// The paths the user chose in a save dialog during this run. The save dialog
// itself asks before it hands over a name that exists, so choosing a path
// there is the user's consent to replace that file, and only that one.
// save_table may replace an existing file only at such a path; a consent is
// used up by the save that uses it.
#include <mutex>
#include <set>
#include <string>

namespace gw::table {

class ConfirmedSaves {
 public:
  void confirm(const std::string& path);
  // True (once) when `path` was confirmed; the consent is then used up.
  bool take(const std::string& path);

 private:
  std::mutex mutex_;
  std::set<std::string> paths_;
};

}  // namespace gw::table
