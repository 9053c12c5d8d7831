// The settings file's key-line scan over arbitrary bytes: the reader hands
// out exactly the pieces of DOS text mode, and the scan finds the first
// piece that begins with the tag, accepting it only at the key line's length.
#include <cstdint>
#include <cstdlib>

#include "dos_text_model.h"
#include "io/dos_reader.h"
#include "io/ending.h"
#include "settings/key_line.h"
#include "settings/settings_file.h"

namespace {

void expect_pieces(const std::string& path, const std::vector<std::string>& expected,
                   std::size_t max_bytes) {
  tembo::DosTextReader reader;
  if (!reader.open(path)) std::abort();
  std::string_view piece;
  std::size_t count = 0;
  while (reader.next_piece(max_bytes, piece)) {
    if (count >= expected.size() || piece != expected[count]) std::abort();
    ++count;
  }
  if (count != expected.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MemoryFile file(data, size);
  const std::size_t max_bytes = tembo::SETTINGS_PIECE_BYTES;
  const std::vector<std::string> expected = dos_text_pieces(data, size, max_bytes);
  expect_pieces(file.path(), expected, max_bytes);
  // Short pieces reach the edges of a piece (a CR LF split by its end) often.
  if (size != 0) {
    const std::size_t short_bytes = 2 + data[0] % 14;
    expect_pieces(file.path(), dos_text_pieces(data, size, short_bytes), short_bytes);
  }

  tembo::DosTextReader scanner;
  if (!scanner.open(file.path())) std::abort();
  tembo::KeyLinePlace place;
  const tembo::KeyLineSearch scan = tembo::search_key_line(scanner, place);
  const std::string_view line = place.line;
  tembo::KeyLineSearch model = tembo::KeyLineSearch::MISSING;
  for (const std::string& candidate : expected) {
    if (!tembo::begins_with_key_line_tag(candidate)) continue;
    const std::size_t length = candidate.size() - (candidate.back() == '\n');
    model = length == tembo::KEY_LINE_BYTES ? tembo::KeyLineSearch::FOUND
                                            : tembo::KeyLineSearch::MALFORMED;
    if (model == tembo::KeyLineSearch::FOUND && line != std::string_view(candidate).substr(0, length)) {
      std::abort();
    }
    break;
  }
  if (scan != model) std::abort();
  return 0;
}
