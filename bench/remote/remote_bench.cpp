// Times the remote-table commands in one process (so sessions and page marks
// are kept as in the app): pages anywhere in a table, one SQL query, one export.
//
//   gw_remote_bench pages  <port> <rounds>
//   gw_remote_bench sql    <port> <rounds> <query over data>
//   gw_remote_bench export <port> <output> [csv|parquet]
//
// The reader's password comes from GW_BENCH_PG_PASSWORD. Prints one line per
// measurement: "<name> <milliseconds>".
#include "commands/database_remote/register.h"
#include "core/dispatcher.h"
#include "facilities/secrets/secret_store.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <string>

namespace {

using namespace gw;

class EnvSecret final : public facilities::SecretStore {
 public:
  Result<std::optional<std::string>> get(std::string_view) override {
    const char* p = std::getenv("GW_BENCH_PG_PASSWORD");
    return p != nullptr ? std::optional<std::string>(p) : std::nullopt;
  }
  Outcome set(std::string_view, std::string_view) override { return Outcome::success(); }
  Outcome remove(std::string_view) override { return Outcome::success(); }
};

struct Bench {
  CommandRegistry registry;
  PermissionList permissions;
  ThreadPool workers{2};
  ThreadPool blocking{4};
  Dispatcher dispatcher{registry, permissions, workers, blocking};
  NullEventEmitter events;

  Bench() { remote::register_remote_database_commands(registry, std::make_shared<EnvSecret>(), events); }

  // Milliseconds of one call; exits on a failure.
  double call(const std::string& name, const json& args, json* answer = nullptr) {
    std::promise<Outcome> done;
    const auto start = std::chrono::steady_clock::now();
    dispatcher.dispatch(name, args, Caller{"main", true}, [&done](Outcome o) { done.set_value(std::move(o)); });
    Outcome o = done.get_future().get();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!o.ok()) {
      std::fprintf(stderr, "%s failed: %s\n", name.c_str(), o.error().c_str());
      std::exit(1);
    }
    if (answer != nullptr) *answer = o.value();
    return ms;
  }
};

json connection(int port) {
  return {{"id", "bench"},          {"host", "127.0.0.1"}, {"port", port},
          {"database", "postgres"}, {"user", "gw_reader"}, {"tlsMode", "disable"}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string mode = argv[1];
  const int port = std::atoi(argv[2]);
  Bench b;
  json base{{"connection", connection(port)}, {"schema", "public"}, {"table", "big"}};
  if (mode == "pages") {
    const int rounds = std::atoi(argv[3]);
    json a = base;
    a["pageSize"] = 100;
    a["page"] = 0;
    std::printf("first_page %.2f\n", b.call("remote_get_table_data", a));
    a["page"] = 5000;
    std::printf("first_far_page_reading_marks %.2f\n", b.call("remote_get_table_data", a));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> any_page(0, 9999);
    for (int i = 0; i < rounds; ++i) {
      a["page"] = i == 0 ? 9999 : any_page(random);
      std::printf("page %.2f\n", b.call("remote_get_table_data", a));
    }
  } else if (mode == "sql") {
    json a = base;
    a["sql"] = argv[4];
    for (int i = 0; i < std::atoi(argv[3]); ++i) std::printf("sql %.2f\n", b.call("remote_execute_sql", a));
  } else if (mode == "export") {
    json a = base;
    a["outputPath"] = argv[3];
    a["format"] = argc > 4 ? argv[4] : "csv";
    json answer;
    std::printf("export %.2f\n", b.call("remote_export_table", a, &answer));
    std::printf("export_bytes %s\n", answer["bytes"].dump().c_str());
    std::printf("export_rows %s\n", answer["rows"].dump().c_str());
  }
  return 0;
}
