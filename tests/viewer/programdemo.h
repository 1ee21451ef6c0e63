#pragma once
// For tests that run the programs as a user would: a small demo map set made by the demo
// maker in a folder of its own, with the user's runtime and data folders inside it and
// the programs' shared blocks under a session name of their own, so that no other run
// (nor the user's own viewer) is touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace testfixture {

// Makes the demo (`session` names the shared blocks); null, with a test failure, when
// the demo maker fails.
inline std::unique_ptr<testsupport::TempDir> MakeProgramDemo(const std::string& session) {
  auto demo = std::make_unique<testsupport::TempDir>();
  std::filesystem::create_directories(demo->path() / "runtime");
  std::filesystem::create_directories(demo->path() / "data");
  setenv("XDG_RUNTIME_DIR", (demo->path() / "runtime").c_str(), 1);
  setenv("XDG_DATA_HOME", (demo->path() / "data").c_str(), 1);
  setenv("CARTAVO_SESSION", (session + "-" + std::to_string(getpid())).c_str(), 1);
  const auto r = testsupport::RunProgram({CARTAVO_MKDEMO_PATH, demo->path().string(), "--small"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.exitCode == 0 ? std::move(demo) : nullptr;
}

inline std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testfixture
