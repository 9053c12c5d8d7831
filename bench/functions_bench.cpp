// The hot pure functions, over in-memory text.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "definition/reader.h"
#include "definition/writer.h"
#include "keys/notation.h"
#include "text/code_page.h"
#include "io/dos_reader.h"
#include "io/output.h"
#include "settings/key_line.h"

namespace tembo {
namespace {

// Both notation benchmarks draw on these ten tokens, so one pass over them counts as ten items in
// either.
const std::vector<std::string> TOKENS = {"^H", "[BS]", "\\^[BS]", "--", "[ROLLDOWN]",
                                         "A", "[SPC]", "^\\[HOMECLR]", "????", "[F10]"};

// A key line with a spread of codes, and its table.
std::string sample_key_line() {
  std::string line(KEY_LINE_TAG);
  // A group is eight digits, four for an operation's first key and four for its second. The five
  // groups repeat: i = 5 takes the first one again, i = 6 the second.
  const char* groups[] = {"10080108", "ffffffff", "00200504", "11661067", "fffe0020"};
  for (int i = 0; i < FUNCTION_COUNT; ++i) line += groups[i % 5];
  return line;
}

void parse_notation(benchmark::State& state) {
  for (auto _ : state) {
    // Nothing else uses the result, so without DoNotOptimize the compiler could drop the parsing
    // that is to be timed.
    for (const std::string& token : TOKENS) benchmark::DoNotOptimize(parse_key_notation(token));
  }
  state.SetItemsProcessed(state.iterations() * TOKENS.size());
}
BENCHMARK(parse_notation);

void format_notation(benchmark::State& state) {
  std::vector<KeyCode> codes;
  // Parsed ahead of the timed loop, which leaves only the formatting in the measurement.
  for (const std::string& token : TOKENS) codes.push_back(parse_key_notation(token));
  for (auto _ : state) {
    for (KeyCode code : codes) benchmark::DoNotOptimize(format_key_code(code));
  }
  state.SetItemsProcessed(state.iterations() * codes.size());
}
BENCHMARK(format_notation);

void decode_line(benchmark::State& state) {
  const std::string line = sample_key_line();
  for (auto _ : state) benchmark::DoNotOptimize(decode_key_line(line));
}
BENCHMARK(decode_line);

void encode_line(benchmark::State& state) {
  // The encoder needs a table that a real line gives, so the sample is decoded once, outside the
  // timing.
  const KeyTable table = decode_key_line(sample_key_line());
  for (auto _ : state) benchmark::DoNotOptimize(encode_key_line(table));
}
BENCHMARK(encode_line);

void write_definition_text(benchmark::State& state) {
  const KeyTable table = decode_key_line(sample_key_line());
  for (auto _ : state) {
    benchmark::DoNotOptimize(definition_text("/WORK/MYKEYS.SET", "124-03-05 06:07:08", table));
  }
}
BENCHMARK(write_definition_text);

void read_definition_text(benchmark::State& state) {
  const std::string text =
      definition_text("/WORK/MYKEYS.SET", "124-03-05 06:07:08", decode_key_line(sample_key_line())).bytes();
  for (auto _ : state) {
    // A new, zeroed table for each pass: no pass starts from keys that the one before it stored.
    KeyTable table{};
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      // The line keeps its '\n': with start 0 and the '\n' at 9, stop is 10, ten bytes are read
      // and the next line starts at 10. A last line without one runs to the end of the text, which
      // also ends the loop.
      const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
      read_definition_line(std::string_view(text).substr(start, stop - start), table);
      start = stop;
    }
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(read_definition_text);

// A text file read through the DOS reader as it comes: in code page 932,
// and the same text in UTF-16 and UTF-8 with their marks, which are read
// as code page 932 (argument 0, 1, 2). Bytes counted are the code page 932
// text's, so that the rates compare.
void read_text_file(benchmark::State& state) {
  const std::string one = message_in_cp932(
      dos_message(definition_text("/WORK/MYKEYS.SET", "124-03-05 06:07:08", decode_key_line(sample_key_line()))));
  // Grown by whole copies, so it ends at 4 MiB or past it by less than one copy; `one` must not be
  // empty, or the loop would not end.
  std::string text;
  while (text.size() < 4 * 1024 * 1024) text += one;
  // Argument 0 writes these bytes as they are. The conversions put their result here and leave
  // `text` alone, since its size is the measure for the rate.
  std::string bytes = text;
  if (state.range(0) == 1 && convert_text(text, "UTF-16", "CP932", bytes)) {
  } else if (state.range(0) == 2 && convert_text(text, "UTF-8", "CP932", bytes)) {
    // Only the UTF-8 bytes get their mark by hand; the UTF-16 branch takes what the conversion
    // gives.
    bytes = "\xEF\xBB\xBF" + bytes;
  }
  char name[] = "/tmp/tembo-bench-XXXXXX";
  const int handle = mkstemp(name);
  // A short write counts as a failure too, as the rate would then be reckoned on bytes that are
  // not in the file.
  if (handle < 0 || write(handle, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    state.SkipWithError("cannot write the text");
    return;
  }
  close(handle);
  for (auto _ : state) {
    // A new reader starts at the top of the file, so opening it is part of the time measured.
    DosTextReader reader;
    reader.open(name, TextForm::BY_MARK);
    std::string_view piece;
    std::size_t read = 0;
    while (reader.next_piece(511, piece)) read += piece.size();
    benchmark::DoNotOptimize(read);
  }
  // Removed only after the loop, because each pass opens the file by name.
  unlink(name);
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(read_text_file)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
}  // namespace tembo

BENCHMARK_MAIN();
