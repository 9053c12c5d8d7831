#include "host/streams.h"

#include "text/code_page.h"
#include "text/shift_jis.h"
#include "text/message.h"
#include "host/file_copy.h"

namespace tembo {

namespace {

// A lead byte whose second byte comes with the next write to a screen.
char pending_lead[2] = {0, 0};
bool has_pending_lead[2] = {false, false};

}  // namespace

bool write_stream(Stream stream, const char* data, std::size_t size, Source source) {
  const bool users = source != Source::OURS;
  if (!converts_for_screen(stream)) {
    // A file or a pipe gets code page 932, the user's names in it too
    // (words: as the file system spells them).
    if (source != Source::USERS_NAME) return write_all(stream_handle(stream), data, size);
    const std::string converted = name_in_cp932({data, size});
    return write_all(stream_handle(stream), converted.data(), converted.size());
  }
  const int index = stream == Stream::STANDARD_OUTPUT ? 0 : 1;
  std::string text;
  if (has_pending_lead[index]) text += pending_lead[index];
  has_pending_lead[index] = false;
  text.append(data, size);
  std::size_t whole = 0;
  while (whole < text.size()) {
    if (!is_shift_jis_lead_byte(static_cast<unsigned char>(text[whole]))) {
      ++whole;
    } else if (whole + 1 < text.size()) {
      // A lead byte without a valid second byte stands alone.
      whole += is_double_byte_at(text, whole) ? 2 : 1;
    } else {
      break;
    }
  }
  if (whole < text.size()) {
    pending_lead[index] = text.back();
    has_pending_lead[index] = true;
  }
  return whole == 0 || show_on_screen(stream, text.data(), whole, users);
}

void end_stream_message(Stream stream) {
  // A message is whole: a lead byte at its end has no second byte to wait
  // for, and is shown as the byte it is.
  if (const int index = stream == Stream::STANDARD_OUTPUT ? 0 : 1; has_pending_lead[index]) {
    has_pending_lead[index] = false;
    show_on_screen(stream, &pending_lead[index], 1, true);
  }
}

bool write_bytes(Stream stream, const char* data, std::size_t size) {
  return write_stream(stream, data, size, Source::OURS);
}


}  // namespace tembo
