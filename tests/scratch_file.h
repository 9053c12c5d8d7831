// A file made for one unit test and removed after it, on any host.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

class ScratchFile {
 public:
  explicit ScratchFile(std::string_view bytes) {
    std::random_device random;
    path_ = (std::filesystem::temp_directory_path() /
             ("tembo_unit_" + std::to_string(random()) + std::to_string(random())))
                .string();
    std::ofstream file(path_, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
