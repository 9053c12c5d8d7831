#include "edit/editor_text.h"

#include "text/code_page.h"

namespace tembo {

namespace {

constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";

bool has_mark(std::string_view text) {
  return text.substr(0, 3) == UTF8_MARK || text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF";
}

// A text in UTF-8 for the editor's character set; false where that cannot
// hold it.
bool from_utf8(const std::string& utf8, const std::string& charset, EditorText& given) {
  if (charset == "UTF-8") {
    given = {utf8, charset};
    return true;
  }
  std::string converted;
  if (!convert_text(utf8, charset, "UTF-8", converted)) return false;
  given = {converted, charset};
  return true;
}

// A text in the locale's character set as UTF-8; false where it is none.
// No such text holds a C1 control character, which EUC-JP reads code page
// 932's lead bytes 0x81 to 0x9F as: "キー" (0x83 0x4C 0x81 0x5B) would
// come out as U+0083 L U+0081 [.
bool from_locale_charset(std::string_view text, const std::string& charset, std::string& utf8) {
  if (!convert_text(text, "UTF-8", charset, utf8)) return false;
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
    if (utf8[i] == '\xC2' && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) return false;
  }
  return true;
}

}  // namespace

EditorText text_for_editor(const Message& text, const std::string& charset) {
  // The text as tembo writes it, a name in it in code page 932 too (a
  // character it has not as ?), so that a kept text needs no other.
  const std::string cp932 = message_in_cp932(text);
  EditorText given;
  if (std::string utf8; charset.empty() || !convert_text(cp932, "UTF-8", "CP932", utf8) ||
                        !from_utf8(utf8, charset, given)) {
    given = {cp932, std::string()};
  }
  return given;
}

EditorText kept_text_for_editor(std::string_view bytes, const std::string& charset) {
  std::string utf8;
  bool readable = false;
  if (bytes.substr(0, 3) == UTF8_MARK) {
    utf8 = bytes.substr(3);
    readable = true;
  } else if (has_mark(bytes)) {
    readable = convert_text(bytes, "UTF-8", "UTF-16", utf8);
  } else if (charset == "UTF-8" && is_utf8(bytes)) {
    // Left by an editor that was given UTF-8: no code page 932 text is
    // UTF-8 throughout but one in ASCII, which reads alike.
    utf8 = bytes;
    readable = true;
  } else if (!charset.empty() && charset != "UTF-8" && from_locale_charset(bytes, charset, utf8)) {
    // Left by an editor that was given the locale's character set (EUC-JP).
    readable = true;
  } else {
    readable = convert_text(bytes, "UTF-8", "CP932", utf8);
  }
  EditorText given;
  if (charset.empty() || !readable || !from_utf8(utf8, charset, given)) given = {std::string(bytes), std::string()};
  return given;
}

std::string readable_text(std::string_view edited, const std::string& charset) {
  if (charset.empty() || has_mark(edited)) return std::string(edited);
  // Bytes that are no UTF-8 (saved in another character set) are read as
  // they are, and kept so.
  if (charset == "UTF-8") return is_utf8(edited) ? std::string(UTF8_MARK) + std::string(edited) : std::string(edited);
  std::string utf8;
  if (!from_locale_charset(edited, charset, utf8)) return std::string(edited);
  return std::string(UTF8_MARK) + utf8;
}

std::string text_to_keep(std::string_view readable) {
  std::string cp932;
  if (readable.substr(0, 3) == UTF8_MARK && convert_text(readable.substr(3), "CP932", "UTF-8", cp932)) return cp932;
  return std::string(readable);
}

}  // namespace tembo
