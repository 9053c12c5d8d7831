// What the tests of tembo-apply share: a scratch directory, its files and
// names as the programs show them, and a run that must be refused.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {

class ApplyCase : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return read_file(scratch.path() + "/" + name); }
  std::string shown(const std::string& name) const { return own_name(scratch.path() + "/" + name); }
  std::string spelled(const std::string& name) const { return host_spelling(scratch.path() + "/" + name); }

  // The names in the scratch directory, or in a directory of it: a
  // temporary file left behind shows here.
  std::vector<std::string> names(const std::string& directory = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path() + "/" + directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs tembo-apply, which must fail with `status` and `error` and leave
  // the directory and MY.SET as they were.
  void expect_refused(const std::vector<std::string>& arguments, int status,
                      const std::string& error) {
    const std::vector<std::string> before = names();
    const std::string settings = file("MY.SET");
    const Result result = run_tembo_apply(arguments, scratch.path());
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.error, error);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(file("MY.SET") == settings);
  }

  ScratchDirectory scratch;
};

}  // namespace e2e
