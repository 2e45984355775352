#pragma once
// An output the engine writes: bytes go to a unique temporary name in the
// destination folder and the file appears under its final name only by one
// rename when it is complete. Nothing else in the folder is created, truncated
// or removed; an output that is never committed is removed with its object.
// The temporary name is announced to the host first, so that the host removes
// it if the engine process dies before the rename.
//
// A name that already exists is never replaced, unless the user confirmed that
// very path in a save dialog. Then the file stays what it was: its mode and
// owner carry over, a symbolic link is written through to its target, and a
// file with other hard links is refused (a rename would cut it off from them).
#include "core/outcome.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace gw::table {

enum class ExistingOutput {
  Refuse,            // the command fails, naming the file; nothing is written
  ReplaceConfirmed,  // the user confirmed replacing this path
  // The name is this job's own reservation (made empty with O_EXCL to claim
  // it, as query results are): the finished file takes its place.
  ReplaceReservation,
};

// The text for an output name that is taken: "<path> already exists and is not replaced".
std::string output_exists_text(const std::string& path);

class OutputFile {
 public:
  // Reserves the temporary name beside `final_path` (beside a symbolic link's
  // target when replacing), whose folder must exist. Failure: the operating
  // system's text, or why an existing file is not replaced.
  static Result<OutputFile> reserve(const std::string& final_path, ExistingOutput existing = ExistingOutput::Refuse);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();

  const std::string& temp_path() const { return temp_; }
  const std::string& final_path() const { return final_; }
  // Moves the finished file onto its final name. Fails when the name was taken
  // in the meantime, unless replacing was confirmed.
  Result<bool> commit();

 private:
  // What a confirmed replacement keeps of the file it replaces.
  struct Replaced {
    mode_t mode;
    uid_t owner;
    gid_t group;
  };
  OutputFile(std::string final_path, std::string shown_path, std::string temp, std::optional<Replaced> replaced,
             bool replaces_reservation)
      : final_(std::move(final_path)),
        shown_(std::move(shown_path)),
        temp_(std::move(temp)),
        replaced_(replaced),
        replaces_reservation_(replaces_reservation) {}
  std::string final_;  // where the rename goes (a link's target)
  std::string shown_;  // the path as the caller gave it, for messages
  std::string temp_;
  std::optional<Replaced> replaced_;
  bool replaces_reservation_ = false;
  bool done_ = false;
};

// Checks that none of `paths` exists; the first that does is named in the failure.
Result<bool> none_exists(const std::vector<std::string>& paths);

// Commits every output, in order. When one fails, the ones already committed
// are removed again, so that a set of outputs appears whole or not at all.
Result<bool> commit_all(std::vector<OutputFile>& outputs);

// Checks that `dir` is an existing folder. Failure: the operating system's text.
Result<bool> existing_folder(const std::string& dir);

}  // namespace gw::table
