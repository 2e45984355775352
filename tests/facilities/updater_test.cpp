// The updater: versions, minisign verification, and whole updates from a
// local server — accepted with a good signature, refused with a bad one,
// the installed version runnable either way. Keys are made and artifacts
// signed at test time with the minisign CLI.
#include "facilities/common/bytes.h"
#include "facilities/updater/installer.h"
#include "facilities/updater/minisign.h"
#include "facilities/updater/updater_facility.h"
#include "support/files.h"
#include "support/invoke.h"
#include "support/run_program.h"
#include "support/test_http_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <mutex>
#include <thread>

namespace gw::facilities {
namespace {

namespace fs = std::filesystem;
using test::invoke;
using test::TestHttpServer;
using test::TestRequest;
using test::TestResponse;

using test::read_file;
using test::write_file;

// Returns the raw status of std::system, where 0 means the command ran and succeeded. The command
// passes through a shell, so callers put paths in single quotes; its output is thrown away.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// The first line a program prints.
std::string output_of(const fs::path& program) {
  // Takes all the output and strips trailing newlines only. The release scripts echo one line, so
  // "0.1.3\n" becomes "0.1.3" and compares directly with a version.
  std::string out = test::run_program(program.string()).out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// An executable folder for one version, packed as a release archive.
void make_release_dir(const fs::path& dir, const std::string& version) {
  // Creating the subfolder creates dir as well, so both files below have a place to go.
  fs::create_directories(dir / "resources");
  // The stand-alone script prints its version, so running it shows which release is really in
  // place.
  write_file(dir / "gridwren", "#!/bin/sh\necho " + version + "\n");
  // The script is started by its path, so it needs the execute bit.
  fs::permissions(dir / "gridwren", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  write_file(dir / "resources" / "asset.txt", "asset of " + version);
}

// Holds only the paths of a key pair; the files are read at each use, so the folder they lie in
// must outlive the key. public_base64 encodes the whole public key file, comment line included,
// which is the form the updater settings take.
struct MinisignKey {
  fs::path public_file, secret_file;
  std::string public_base64() const { return to_base64(read_file(public_file)); }
  // Signs `file`; answers the .minisig text.
  std::string sign(const fs::path& file, bool legacy = false, const std::string& comment = "release") const {
    const fs::path sig = file.string() + ".minisig";
    // Tests sign the same file several times. Removing the earlier signature ensures that the text
    // read back comes from this run.
    fs::remove(sig);
    // Here -l asks for the legacy format and -t sets the trusted comment, which must not hold a
    // single quote. EXPECT is used because ASSERT cannot appear in a function that returns a
    // value.
    EXPECT_EQ(run("minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + secret_file.string() + "' -m '" +
                  file.string() + "' -t '" + comment + "'"),
              0);
    return read_file(sig);
  }
};

MinisignKey make_key(const fs::path& dir) {
  fs::create_directories(dir);
  MinisignKey key{dir / "key.pub", dir / "key.sec"};
  // With -W the secret key is stored without a password, so neither this command nor later signing
  // stops at a prompt.
  EXPECT_EQ(run("minisign -G -W -p '" + key.public_file.string() + "' -s '" + key.secret_file.string() + "'"), 0);
  return key;
}

// Keeps events in the order they arrive. The mutex is needed because a download can emit from
// another thread while the test polls events().
class RecordingEmitter final : public EventEmitter {
 public:
  void emit(std::string_view event, const json& payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), payload);
  }
  std::vector<std::pair<std::string, json>> events() {
    // Hands out a copy made under the lock, so the caller can walk it while more events arrive.
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, json>> events_;
};

TEST(Version, OrdersBySemanticVersionPrecedence) {
  // Each entry must sort directly below the next. Numeric parts compare as numbers, so beta.2
  // comes before beta.11 and 0.1.3 before 0.1.10; a pre-release comes before its release, as
  // 0.1.3-rc.1 before 0.1.3.
  const std::vector<std::string> ascending = {"0.1.2",      "0.1.3-alpha",  "0.1.3-alpha.1", "0.1.3-alpha.beta",
                                              "0.1.3-beta", "0.1.3-beta.2", "0.1.3-beta.11", "0.1.3-rc.1",
                                              "0.1.3",      "0.1.10",       "0.2.0",         "1.0.0"};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    auto a = Version::parse(ascending[i]), b = Version::parse(ascending[i + 1]);
    ASSERT_TRUE(a.ok() && b.ok()) << ascending[i];
    EXPECT_LT(*a, *b) << ascending[i] << " < " << ascending[i + 1];
  }
  // A leading "v" is accepted and build data does not count in comparisons. Printing drops the "v"
  // but keeps the build data.
  EXPECT_EQ(*Version::parse("v1.2.3+build.5"), *Version::parse("1.2.3"));
  EXPECT_EQ(Version::parse("v1.2.3-rc.1+b")->to_string(), "1.2.3-rc.1+b");
  // Covers a wrong number of parts, leading zeros, an empty pre-release and letters for numbers.
  // Path characters matter too, since an installed version becomes a folder name under "versions".
  for (const char* bad : {"1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "../1.2.3", "1.2.3/x", "", "a.b.c"})
    EXPECT_FALSE(Version::parse(bad).ok()) << bad;
}

class Minisign : public ::testing::Test {
 protected:
  // Must stay the first member: members are initialised in order of declaration, and the keys and
  // the file path below are built from it. It is also destroyed last.
  test::TempDir tmp;
  MinisignKey key = make_key(tmp / "k1");
  MinisignKey other = make_key(tmp / "k2");
  fs::path file = tmp / "artifact.bin";
  void SetUp() override { write_file(file, std::string(200000, 'z') + "end"); }
  // Reads the signed file as it is at the time of the call, so a test can sign first and change
  // the bytes afterwards.
  Result<VerifiedSignature> verify(const std::string& signature, const MinisignKey& with) {
    auto k = MinisignPublicKey::parse(with.public_base64());
    EXPECT_TRUE(k.ok());
    return verify_minisign(*k, signature, file);
  }
};

TEST_F(Minisign, AcceptsPrehashedAndLegacySignatures) {
  // The legacy format signs the file's bytes and the default one signs a hash of them, so each
  // needs its own pass through the verifier.
  for (bool legacy : {false, true}) {
    const std::string sig = key.sign(file, legacy, "v0.2.0 release");
    auto plain = verify(sig, key);
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(plain->trusted_comment, "v0.2.0 release");
    EXPECT_TRUE(verify(to_base64(sig), key).ok());  // as a manifest carries it
  }
  // The key file itself parses too, not only its base64.
  EXPECT_TRUE(MinisignPublicKey::parse(read_file(key.public_file)).ok());
  EXPECT_FALSE(MinisignPublicKey::parse("").ok());
  // A key file with the right layout but a key line of only eight characters must be refused as
  // well.
  EXPECT_FALSE(MinisignPublicKey::parse(to_base64("untrusted comment: x\nRWQAAAA=\n")).ok());
}

TEST_F(Minisign, RefusesWhatDoesNotVerify) {
  const std::string good = key.sign(file);
  std::string altered_comment = good;
  // Searching for the comment with its text skips the "untrusted comment:" line, which holds the
  // same words. The 24 characters are 17 for "trusted comment: " and 7 for "release"; the new text
  // is just as long, so only the comment changes.
  altered_comment.replace(altered_comment.find("trusted comment: release"), 24, "trusted comment: relaxed");
  std::string flipped_sig = good;
  // The second line is the base64 signature. Character 20 stands for byte 15, past the 2 bytes of
  // algorithm and 8 of key id, so the key id still matches and the refusal concerns the signature
  // itself. The swap always yields a different, valid base64 letter.
  const std::size_t line2 = flipped_sig.find('\n') + 1;
  flipped_sig[line2 + 20] = flipped_sig[line2 + 20] == 'A' ? 'B' : 'A';

  // why is a fragment of the expected error, so each case must fail for its own reason and not
  // merely fail. key points at a fixture member, which outlives the table.
  struct Case {
    std::string name, signature;
    const MinisignKey* key;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"another key", good, &other, "different key"},
      {"altered trusted comment", altered_comment, &key, "trusted comment"},
      {"damaged signature", flipped_sig, &key, "signature"},
      {"not a signature", "hello", &key, "not in minisign format"},
  };
  for (const auto& c : cases) {
    auto r = verify(c.signature, *c.key);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.error().find(c.why), std::string::npos) << c.name << ": " << r.error();
  }
  // Comes last because the cases above need the signed bytes in place. The length stays the same,
  // so only the content can give the change away.
  write_file(file, std::string(200000, 'z') + "enD");  // one byte changed after signing
  auto tampered = verify(good, key);
  ASSERT_FALSE(tampered.ok());
  EXPECT_NE(tampered.error().find("does not match its signature"), std::string::npos);
}

// How the release tooling signs the 0.2.0 archive: the trusted comment names its version.
const std::string kSigned = "gridwren 0.2.0";

// A local release server, an installed copy at 0.1.3 and the updater facility over them.
class UpdaterFacility : public ::testing::Test {
 protected:
  test::TempDir tmp;
  // Sends temporary files to a folder of this test's own, so that an empty "t" afterwards proves
  // the download was deleted. SetUp creates the folder.
  test::ScopedEnv tmpdir{"TMPDIR", (tmp / "t").string()};
  // The updater is configured with the public half of key. The stranger's signatures are well
  // formed but belong to a key the updater does not know.
  MinisignKey key = make_key(tmp / "keys");
  MinisignKey stranger = make_key(tmp / "stranger");
  fs::path root = tmp / "install";
  fs::path artifact = tmp / "release" / "gridwren-0.2.0.tar.gz";
  std::string manifest;
  bool manifest_no_content = false;
  // The handler reads manifest, the flag and the archive at each request, so a test can change
  // what is offered while the server runs. They are declared before the server so that they exist
  // before it starts and are destroyed after it.
  TestHttpServer server{[this](const TestRequest& r) {
    if (r.path == "/latest.json") {
      // Status 204 without a body is the server's other way of saying that there is no update.
      if (manifest_no_content) return TestResponse{204, {}, {}};
      return TestResponse{200, {{"Content-Type", "application/json"}}, {manifest}};
    }
    if (r.path == "/gridwren-0.2.0.tar.gz") return TestResponse{200, {}, {read_file(artifact)}};
    return TestResponse{404, {}, {"not found"}};
  }};
  RecordingEmitter events;
  std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
  CommandRegistry registry;

  // Builds the installed 0.1.3 and the 0.2.0 archive, then registers the facility. No manifest is
  // published yet: each test must call publish before it checks for an update.
  void SetUp() override {
    fs::create_directories(tmp / "t");
    make_release_dir(root / "versions" / "0.1.3", "0.1.3");
    // The link text is relative to root, and the tests compare that text itself, such as
    // "versions/0.1.3", not the folder it resolves to.
    fs::create_symlink("versions/0.1.3", root / "current");
    make_release_dir(tmp / "release" / "payload", "0.2.0");
    pack(tmp / "release" / "payload");
    UpdaterSettings settings;
    settings.manifest_url = server.url("/latest.json");
    settings.public_key = key.public_base64();
    settings.current_version = "0.1.3";
    settings.target = "linux-x86_64";
    settings.install_root = root;
    register_updater_facility(registry, std::make_shared<Updater>(settings), resources, events);
  }

  void pack(const fs::path& payload) {
    // Packing "." from inside the payload puts gridwren at the top of the archive, without a
    // folder around it. Any signature made earlier no longer fits once the archive has new
    // content.
    ASSERT_EQ(run("tar -czf '" + artifact.string() + "' -C '" + payload.string() + "' ."), 0);
  }

  // Only changes the text served at the next check. The signature is given as the .minisig text
  // and encoded here, as a manifest carries it; the version is free to differ from what was
  // signed, which several tests rely on.
  void publish(const std::string& version, const std::string& signature) {
    manifest =
        json{{"version", version},
             {"notes", "Faster tables"},
             {"pub_date", "2026-12-01T10:00:00Z"},
             {"platforms",
              {{"linux-x86_64", {{"url", server.url("/gridwren-0.2.0.tar.gz")}, {"signature", to_base64(signature)}}}}}}
            .dump();
  }

  // Returns the id by which later calls refer to the update found, or 0 when the check fails,
  // after recording the failure.
  std::uint64_t check_finds(const std::string& version) {
    Outcome found = invoke(registry, "updater.check");
    EXPECT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(found.value()["version"], version);
    return found.ok() && found.value().is_object() ? found.value()["rid"].get<std::uint64_t>() : 0;
  }

  // Checks that the link is unchanged, that the program behind it still runs, and that versions
  // holds no other folder, such as a half-unpacked release.
  void expect_still_installed(const std::string& version) {
    EXPECT_EQ(fs::read_symlink(root / "current"), fs::path("versions") / version);
    EXPECT_EQ(output_of(root / "current" / "gridwren"), version);
    for (const auto& e : fs::directory_iterator(root / "versions"))
      EXPECT_EQ(e.path().filename(), version) << "left behind: " << e.path();
  }
};

TEST_F(UpdaterFacility, InstallsASignedReleaseAndReportsProgress) {
  publish("0.2.0", key.sign(artifact, false, kSigned));
  Outcome found = invoke(registry, "updater.check");
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found.value()["currentVersion"], "0.1.3");
  EXPECT_EQ(found.value()["body"], "Faster tables");
  EXPECT_EQ(found.value()["date"], "2026-12-01T10:00:00Z");

  // The call gets only the id from the check; address and signature are not passed again.
  Outcome done = invoke(registry, "updater.download_and_install", {{"rid", found.value()["rid"]}});
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_EQ(fs::read_symlink(root / "current"), fs::path("versions/0.2.0"));
  EXPECT_EQ(output_of(root / "current" / "gridwren"), "0.2.0");
  EXPECT_EQ(read_file(root / "current" / "resources" / "asset.txt"), "asset of 0.2.0");
  EXPECT_TRUE(fs::exists(root / "versions" / "0.1.3" / "gridwren"));  // the previous version stays for going back

  auto seen = events.events();
  // The least possible run is Started, one Progress and Finished.
  ASSERT_GE(seen.size(), 3u);
  const auto size = fs::file_size(artifact);
  EXPECT_EQ(seen.front().second, json({{"event", "Started"}, {"data", {{"contentLength", size}}}}));
  std::uint64_t received = 0;
  // Leaves out the first and last event, so everything between must be Progress. Chunk sizes may
  // vary, but their sum must equal the archive size announced in Started.
  for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, kUpdaterProgressEvent);
    EXPECT_EQ(seen[i].second["event"], "Progress");
    received += seen[i].second["data"]["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(received, size);
  EXPECT_EQ(seen.back().second, json({{"event", "Finished"}}));
  // The downloaded archive is gone once installed.
  EXPECT_TRUE(fs::is_empty(tmp / "t"));
}

// Also covers the legacy signature format on the way through a whole update. The install has to
// follow a download for the same id.
TEST_F(UpdaterFacility, DownloadAndInstallAsTwoSteps) {
  publish("0.2.0", key.sign(artifact, /*legacy=*/true, kSigned));
  const auto rid = check_finds("0.2.0");
  EXPECT_FALSE(invoke(registry, "updater.install", {{"rid", rid}}).ok());  // nothing downloaded yet
  ASSERT_TRUE(invoke(registry, "updater.download", {{"rid", rid}}).ok());
  // Downloading alone must not touch the installed version.
  expect_still_installed("0.1.3");
  Outcome installed = invoke(registry, "updater.install", {{"rid", rid}});
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(output_of(root / "current" / "gridwren"), "0.2.0");
}

TEST_F(UpdaterFacility, RefusesAnArtifactWhoseSignatureDoesNotVerify) {
  const std::string good = key.sign(artifact, false, kSigned);
  std::string other_comment = good;
  // The 17 characters are "trusted comment: ", so the whole old comment is replaced by one of
  // equal length that names 0.2.1. The archive's own signature stays intact; only the one covering
  // the comment can fail.
  other_comment.replace(other_comment.find("trusted comment: " + kSigned), 17 + kSigned.size(),
                        "trusted comment: gridwren 0.2.1");
  const std::string original = read_file(artifact);
  // Each case: what the manifest says, whether the server then serves other bytes, and the reason given.
  struct Case {
    std::string name, signature;
    bool tamper_artifact;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"signed by another key", stranger.sign(artifact, false, kSigned), false, "different key"},
      {"artifact changed after signing", good, true, "does not match its signature"},
      {"trusted comment changed", other_comment, false, "trusted comment does not match"},
      {"garbage signature", "not a signature", false, "not in minisign format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the repacking of an earlier case, since the signatures were made over these bytes.
    write_file(artifact, original);
    if (c.tamper_artifact) {
      write_file(tmp / "release" / "payload" / "gridwren", "#!/bin/sh\necho owned\n");
      pack(tmp / "release" / "payload");
      // Without a real difference in the bytes the case would prove nothing.
      ASSERT_NE(read_file(artifact), original);
    }
    publish("0.2.0", c.signature);
    // The check succeeds even with a garbage signature: signatures are judged only when the update
    // is downloaded and installed.
    const auto rid = check_finds("0.2.0");
    Outcome done = invoke(registry, "updater.download_and_install", {{"rid", rid}});
    ASSERT_FALSE(done.ok());
    EXPECT_NE(done.error().find("signature verification failed: "), std::string::npos) << done.error();
    EXPECT_NE(done.error().find(c.why), std::string::npos) << done.error();
    expect_still_installed("0.1.3");
    EXPECT_TRUE(fs::is_empty(tmp / "t"));  // the refused download was deleted
  }
  // The events of all cases gather in one emitter, and not one refused update may have reported
  // Finished.
  for (const auto& [name, payload] : events.events()) EXPECT_NE(payload["event"], "Finished");
}

// The manifest is not signed; only the trusted comment ties the archive to a
// version. An archive signed for another release offered as 0.2.0 (a replay of
// an old release) is refused, and so is one whose comment names no version.
TEST_F(UpdaterFacility, RefusesAnArchiveSignedForAnotherVersion) {
  struct Case {
    std::string comment;
    bool accepted;
  };
  // The version has to stand as a word of its own. "0.2.00", "0.2.0x" and the file name all
  // contain 0.2.0 and still fail, while a leading "v" is allowed. The accepted case must stay
  // last, since it replaces the 0.1.3 that the others expect to find.
  const std::vector<Case> cases = {
      {"gridwren 0.1.9", false},
      {"gridwren 0.2.0-rc.1", false},
      {"release", false},
      {"gridwren 0.2.00", false},
      {"gridwren 0.2.0x", false},
      {"timestamp:1 file:gridwren-0.2.0.tar.gz", false},
      {"gridwren v0.2.0 final", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    // The signature is valid for every comment, so a refusal can only come from what the comment
    // says.
    publish("0.2.0", key.sign(artifact, false, c.comment));
    Outcome done = invoke(registry, "updater.download_and_install", {{"rid", check_finds("0.2.0")}});
    if (c.accepted) {
      ASSERT_TRUE(done.ok()) << done.error();
      EXPECT_EQ(output_of(root / "current" / "gridwren"), "0.2.0");
      continue;
    }
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(),
              "signature verification failed: the signed trusted comment does not name version 0.2.0 (it reads '" +
                  c.comment + "')");
    expect_still_installed("0.1.3");
    EXPECT_TRUE(fs::is_empty(tmp / "t"));
  }
}

// Whatever offered it, an archive for the running version or an older one is not installed.
TEST_F(UpdaterFacility, NeverInstallsAVersionThatIsNotNewer) {
  // Calls install directly, because the check would not offer these versions. No manifest address
  // is needed, as the archive is already on disk.
  UpdaterSettings settings;
  settings.public_key = key.public_base64();
  settings.current_version = "0.1.3";
  settings.install_root = root;
  const Updater updater(settings);
  // Covers the same version, an older one and a pre-release, which sorts below its own release.
  for (const std::string version : {"0.1.3", "0.1.2", "0.1.3-rc.1"}) {
    SCOPED_TRACE(version);
    UpdateInfo offer;
    offer.version = version;
    // The comment names the offered version, so the signature and version-name checks have nothing
    // to object to and the comparison with the running version decides.
    offer.signature = key.sign(artifact, false, "gridwren " + version);
    Outcome done = updater.install(offer, artifact);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "version " + version + " is not newer than the running version 0.1.3");
    expect_still_installed("0.1.3");
  }
}

TEST_F(UpdaterFacility, AFailedInstallLeavesTheInstalledVersionRunnable) {
  // Properly signed, but holding no executable: refused after unpacking.
  fs::remove(tmp / "release" / "payload" / "gridwren");
  pack(tmp / "release" / "payload");
  // The archive is signed after repacking, so the failure comes from its content and not from its
  // signature.
  publish("0.2.0", key.sign(artifact, false, kSigned));
  Outcome done = invoke(registry, "updater.download_and_install", {{"rid", check_finds("0.2.0")}});
  ASSERT_FALSE(done.ok());
  EXPECT_NE(done.error().find("no executable"), std::string::npos) << done.error();
  expect_still_installed("0.1.3");

  // Properly signed, but not an archive at all.
  write_file(artifact, "this is not a tar archive");
  // The file has new bytes and needs a new signature, or it would be refused before unpacking is
  // tried.
  publish("0.2.0", key.sign(artifact, false, kSigned));
  done = invoke(registry, "updater.download_and_install", {{"rid", check_finds("0.2.0")}});
  ASSERT_FALSE(done.ok());
  expect_still_installed("0.1.3");
}

TEST_F(UpdaterFacility, NoUpdateWhenTheManifestIsNotNewer) {
  // An offer that is equal or older is a normal outcome: the check succeeds and answers null.
  for (const char* version : {"0.1.3", "0.1.3-rc.1", "v0.1.2"}) {
    publish(version, key.sign(artifact, false, kSigned));
    Outcome o = invoke(registry, "updater.check");
    ASSERT_TRUE(o.ok()) << o.error();
    EXPECT_TRUE(o.value().is_null()) << version;
  }
  manifest_no_content = true;
  Outcome none = invoke(registry, "updater.check");
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_TRUE(none.value().is_null());
  // Checks that find nothing must not leave entries in the resource table.
  EXPECT_EQ(resources->size(), 0u);
}

TEST_F(UpdaterFacility, RefusesBadManifests) {
  // Shows both manifest layouts, with the address at the top level or under a platform name. Each
  // text is flawed in one respect, and the error must name that one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not json", "not a JSON object"},
      {R"({"version":"../../0.2.0","url":"https://x/a","signature":"s"})", "no valid version"},
      {R"({"version":"0.2.0","platforms":{"darwin-aarch64":{"url":"https://x/a","signature":"s"}}})",
       "no release for linux-x86_64"},
      {R"({"version":"0.2.0","url":"http://downloads.example/a.tar.gz","signature":"s"})", "must use https"},
  };
  for (const auto& [text, why] : cases) {
    manifest = text;
    Outcome o = invoke(registry, "updater.check");
    ASSERT_FALSE(o.ok()) << text;
    EXPECT_NE(o.error().find(why), std::string::npos) << o.error();
  }
}

TEST(UpdaterShutdown, ARunningDownloadIsStoppedNotAwaited) {
  test::TempDir tmp;
  test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  MinisignKey key = make_key(tmp / "keys");
  std::string manifest;
  // 200 chunks 50 ms apart: ten seconds if it ran to the end.
  TestHttpServer server([&](const TestRequest& r) {
    if (r.path == "/latest.json") return TestResponse{200, {}, {manifest}};
    return TestResponse{200, {}, std::vector<std::string>(200, std::string(1000, 'x')), true, 50};
  });
  // Has no platforms, only a top-level address. It is filled in after the server starts because it
  // needs the server's address; the handler captured the string by reference.
  manifest = json{{"version", "0.2.0"}, {"url", server.url("/slow.tar.gz")}, {"signature", "s"}}.dump();
  UpdaterSettings settings;
  settings.manifest_url = server.url("/latest.json");
  settings.public_key = key.public_base64();
  settings.current_version = "0.1.3";
  settings.install_root = tmp / "install";
  RecordingEmitter events;
  auto resources = std::make_shared<ResourceTable>();

  // Declared outside the block below, so the promise, the emitter and the resource table are still
  // there when the registry shuts down and the last answer arrives.
  std::promise<Outcome> answer;
  auto answered = answer.get_future();
  const auto start = std::chrono::steady_clock::now();
  {
    CommandRegistry registry;
    register_updater_facility(registry, std::make_shared<Updater>(settings), resources, events);
    Outcome found = invoke(registry, "updater.check");
    ASSERT_TRUE(found.ok()) << found.error();
    // Started by hand with a callback, because invoke returns only once it has the outcome, and
    // here the registry must go while the call is running.
    auto call = std::get<PreparedCall>(registry.find("updater.download")->prepare({{"rid", found.value()["rid"]}}));
    call(Caller{}, [&](Outcome o) { answer.set_value(std::move(o)); });
    // Waits at most 200 times 20 ms, or 4 seconds, for the first event. Leaving the block earlier
    // might end the call before any download had begun.
    for (int i = 0; i < 200 && events.events().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(events.events().empty());  // "Started": the download is under way
  }                                         // the host shuts down here
  // Six seconds leaves room for the wait above but is well short of the ten that the full download
  // takes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  // A wait of zero means the answer must already be there: destroying the registry has to deliver
  // it, not leave it for later.
  ASSERT_EQ(answered.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  Outcome result = answered.get();
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("stopped"), std::string::npos) << result.error();
}

TEST(UpdaterSettingsCheck, RefusesPlainHttpAndAMissingKey) {
  // Plain http is accepted only for the local machine, which is what lets these tests use their
  // own server.
  EXPECT_FALSE(check_update_url("http://download.example/latest.json").ok());
  EXPECT_FALSE(check_update_url("ftp://download.example/latest.json").ok());
  EXPECT_TRUE(check_update_url("https://download.example/latest.json").ok());
  EXPECT_TRUE(check_update_url("http://127.0.0.1:8080/latest.json").ok());

  // The public key is left empty on purpose. The address is acceptable, so the error must be about
  // the key.
  UpdaterSettings settings;
  settings.manifest_url = "https://download.example/latest.json";
  settings.current_version = "0.1.3";
  Updater updater(settings);
  auto checked = updater.check();
  ASSERT_FALSE(checked.ok());
  EXPECT_NE(checked.error().find("no valid updater public key"), std::string::npos);
}

TEST(Installer, RefusesSymbolicLinksThatLeadOutOfTheRelease) {
  struct Case {
    std::string target;  // of the link "lib/link" in the archive
    bool inside;
  };
  // Targets are judged from the link's folder, lib. "../gridwren" ends at the top of the release
  // and is allowed; "sub/../../../x" goes down one level and up three, which ends above it.
  const std::vector<Case> cases = {
      {"/etc/passwd", false},    {"../../outside.txt", false}, {"../../../dest/outside.txt", false},
      {"sub/../../../x", false}, {"real.txt", true},           {"../gridwren", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    test::TempDir tmp;
    fs::create_directories(tmp / "src" / "lib");
    write_file(tmp / "src" / "lib" / "real.txt", "inside");
    write_file(tmp / "src" / "gridwren", "#!/bin/sh\n");
    fs::create_symlink(c.target, tmp / "src" / "lib" / "link");
    ASSERT_EQ(run("tar -czf '" + (tmp / "a.tar.gz").string() + "' -C '" + (tmp / "src").string() + "' ."), 0);
    // The extra level keeps anything that climbs out of inner within the scratch folder.
    fs::create_directories(tmp / "dest" / "inner");
    Outcome o = extract_archive(tmp / "a.tar.gz", tmp / "dest" / "inner");
    if (c.inside) {
      ASSERT_TRUE(o.ok()) << o.error();
      // An allowed link is kept as a link with its text unchanged.
      EXPECT_EQ(fs::read_symlink(tmp / "dest" / "inner" / "lib" / "link"), fs::path(c.target));
    } else {
      ASSERT_FALSE(o.ok());
      EXPECT_NE(
          o.error().find("the update archive holds a link outside its folder: './lib/link' -> '" + c.target + "'"),
          std::string::npos)
          << o.error();
      // symlink_status looks at the link itself, so a link whose target does not exist would still
      // be noticed.
      EXPECT_FALSE(fs::is_symlink(fs::symlink_status(tmp / "dest" / "inner" / "lib" / "link")));
    }
  }
}

TEST(Installer, RefusesArchiveEntriesThatLeaveTheFolder) {
  test::TempDir tmp;
  fs::create_directories(tmp / "src");
  write_file(tmp / "src" / "evil.txt", "x");
  // GNU tar can write a member name with "..": the unpacker must not follow it.
  ASSERT_EQ(run("tar -czf '" + (tmp / "evil.tar.gz").string() + "' -C '" + (tmp / "src").string() +
                "' --transform 's,^,../,' evil.txt"),
            0);
  fs::create_directories(tmp / "dest" / "inner");
  Outcome o = extract_archive(tmp / "evil.tar.gz", tmp / "dest" / "inner");
  EXPECT_FALSE(o.ok());
  // Seen from dest/inner, "../evil.txt" is this path, so this is where a followed name would leave
  // the file.
  EXPECT_FALSE(fs::exists(tmp / "dest" / "evil.txt"));
}

}  // namespace
}  // namespace gw::facilities
