/*
 * Looks up a sentence and puts the message's parts in its places. say passes the chosen language
 * to say_in, which picks the wording and leaves the filling to fill_in. The result is a Message,
 * so a user's name put into a sentence keeps its source.
 */
#include "words/words.h"

#include "text/shift_jis.h"

namespace tembo {

namespace {

// Indexed by Said, whose values come from the same include in the same order; both must go on
// being made from it.
constexpr Words CATALOGUE[] = {
#define TEMBO_SAID(name, japanese, english) {japanese, english},
#include "words/catalogue.inc"
#undef TEMBO_SAID
};

}  // namespace

const Words& words_of(Said said) { return CATALOGUE[static_cast<int>(said)]; }

const std::vector<Said>& every_said() {
  static const std::vector<Said> every = {
#define TEMBO_SAID(name, japanese, english) Said::name,
#include "words/catalogue.inc"
#undef TEMBO_SAID
  };
  return every;
}

Message fill_in(std::string_view text, std::initializer_list<Message> parts) {
  Message message;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size();) {
    // A double-byte character's second byte may be a brace.
    if (is_double_byte_at(text, at)) {
      at += 2;
    } else if (text[at] == '{' && at + 2 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9' &&
               text[at + 2] == '}') {
      message += Message(text.substr(start, at - start));
      // A place without a part is dropped: "{3}" with two parts leaves nothing.
      if (const std::size_t index = text[at + 1] - '1'; index < parts.size()) message += parts.begin()[index];
      at += 3;
      start = at;
    } else {
      ++at;
    }
  }
  return message + Message(text.substr(start));
}

Message say_in(Language language, Said said, std::initializer_list<Message> parts) {
  return fill_in(language == Language::JAPANESE ? words_of(said).japanese : words_of(said).english, parts);
}

Message say(Said said, std::initializer_list<Message> parts) { return say_in(chosen_language(), said, parts); }

}  // namespace tembo
