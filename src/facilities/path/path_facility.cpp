#include "facilities/path/path_facility.h"

#include "facilities/path/base_directories.h"
#include "facilities/path/posix_path.h"

#include <filesystem>

namespace gw::facilities {

namespace {

struct PathArg {
  std::string path;
  static PathArg decode(const ArgReader& r) { return {r.required<std::string>("path")}; }
};

struct BasenameArgs {
  std::string path;
  std::string ext;
  static BasenameArgs decode(const ArgReader& r) {
    return {r.required<std::string>("path"), r.optional_or<std::string>("ext", "")};
  }
};

struct PathsArg {
  std::vector<std::string> paths;
  static PathsArg decode(const ArgReader& r) { return {r.required<std::vector<std::string>>("paths")}; }
};

struct DirectoryArgs {
  std::string directory;
  std::string path;
  static DirectoryArgs decode(const ArgReader& r) {
    return {r.required<std::string>("directory"), r.optional_or<std::string>("path", "")};
  }
};

template <class Args, class Body>
Command path_op(std::string name, Body body) {
  Command c = sync_command<Args>(std::move(name), Execution::Inline, std::move(body));
  c.facility = true;
  return c;
}

}  // namespace

void register_path_facility(CommandRegistry& registry, std::shared_ptr<const BaseDirectories> bases) {
  if (!bases) bases = std::make_shared<const BaseDirectories>();
  registry.add(path_op<BasenameArgs>("path.basename", [](const BasenameArgs& a, const Caller&) {
    return Outcome::success(posix_path::basename(a.path, a.ext));
  }));
  registry.add(path_op<PathArg>(
      "path.dirname", [](const PathArg& a, const Caller&) { return Outcome::success(posix_path::dirname(a.path)); }));
  registry.add(path_op<PathArg>(
      "path.extname", [](const PathArg& a, const Caller&) { return Outcome::success(posix_path::extension(a.path)); }));
  registry.add(path_op<PathArg>("path.is_absolute", [](const PathArg& a, const Caller&) {
    return Outcome::success(posix_path::is_absolute(a.path));
  }));
  registry.add(path_op<PathArg>("path.normalize", [](const PathArg& a, const Caller&) {
    return Outcome::success(posix_path::normalize(a.path));
  }));
  registry.add(path_op<PathsArg>(
      "path.join", [](const PathsArg& a, const Caller&) { return Outcome::success(posix_path::join(a.paths)); }));
  registry.add(path_op<PathsArg>("path.resolve", [](const PathsArg& a, const Caller&) {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (ec) return Outcome::failure("cannot read the current folder: " + ec.message());
    return Outcome::success(posix_path::resolve(a.paths, cwd.string()));
  }));
  registry.add(path_op<DirectoryArgs>("path.resolve_directory", [bases](const DirectoryArgs& a, const Caller&) {
    auto base = bases->resolve(a.directory);
    if (!base) return Outcome::failure(base.error());
    if (a.path.empty()) return Outcome::success(base->string());
    if (posix_path::is_absolute(a.path))
      return Outcome::failure("path '" + a.path + "' must be relative to the " + a.directory + " folder");
    return Outcome::success(posix_path::join({base->string(), a.path}));
  }));
}

}  // namespace gw::facilities
