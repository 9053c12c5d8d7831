// What a DOS text reader must hand out, computed the slow, plain way: the
// bytes up to the first Ctrl-Z, CR LF as LF, then cut into pieces of at most
// `max_bytes` bytes that end after each LF.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

inline std::vector<std::string> dos_text_pieces(const std::uint8_t* data, std::size_t size,
                                                std::size_t max_bytes) {
  std::string text;
  for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
    text += static_cast<char>(data[i]);
  }
  std::vector<std::string> pieces;
  std::string piece;
  for (char byte : text) {
    piece += byte;
    if (byte == '\n' || piece.size() == max_bytes) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// The input as a file that the host layer can open by name.
class MemoryFile {
 public:
  MemoryFile(const std::uint8_t* data, std::size_t size) {
    fd_ = memfd_create("tembo-fuzz", 0);
    if (fd_ < 0 || write(fd_, data, size) != static_cast<ssize_t>(size)) std::abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { close(fd_); }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};
