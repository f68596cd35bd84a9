// Helpers shared by the shell tests: a working directory of the test's own,
// and a clean shell, image record and headless layer.
#pragma once

#include <filesystem>

#include "tests/test_support.h"

namespace test {

// Runs the test in a fresh temporary directory and returns to the previous
// one afterwards (the options file lives in the current directory).
class InTempDir {
public:
    InTempDir() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
    ~InTempDir() { std::filesystem::current_path(previous_); }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::filesystem::path previous_;
};

}  // namespace test
