// A file made for one unit test and removed after it, on any host.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

// The bytes of the file at `path`, or the empty text.
inline std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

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

// A directory made for one unit test and removed after it, with its files
// named without the directory.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    directory_ = std::filesystem::temp_directory_path() /
                 ("tembo_unit_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(directory_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& directory() const { return directory_; }
  std::string path(const char* name) const { return (directory_ / name).string(); }
  void write(const char* name, std::string_view bytes) const {
    std::ofstream file(path(name), std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(const char* name) const { return read_file(path(name)); }

 private:
  std::filesystem::path directory_;
};
