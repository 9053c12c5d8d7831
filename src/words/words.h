// Our programs' words (tembo-apply, tembo-edit, tembo-map): each sentence
// of theirs in Japanese and in English, in one table (catalogue.inc); the
// messages are put together from them in src/messages. The sentences are
// compiled into code page 932, as every text of the programs is: a
// language is written in what code page 932 has (ASCII, Japanese).
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "text/message.h"
#include "words/language.h"

namespace tembo {

// A sentence in both languages. {1} to {9} stand where the message's
// parts go (a name, a number), in the order that each language puts them.
struct Words {
  std::string_view japanese;
  std::string_view english;
};

// Each sentence of the catalogue, by what it says.
enum class Said {
#define TEMBO_SAID(name, japanese, english) name,
#include "words/catalogue.inc"
#undef TEMBO_SAID
};

// The sentence's words, as the catalogue holds them.
const Words& words_of(Said said);

// Every sentence of the catalogue, for the tests that check it whole.
const std::vector<Said>& every_said();

// The sentence in the chosen language, with {n} replaced by the nth of
// `parts`: the user's own bytes stay told apart from ours.
Message say(Said said, std::initializer_list<Message> parts = {});

// `text` with {n} replaced by the nth of `parts`, as say does it: the
// bytes of a double-byte character are never taken for a brace.
Message fill_in(std::string_view text, std::initializer_list<Message> parts);

// As say, in `language`.
Message say_in(Language language, Said said, std::initializer_list<Message> parts = {});

}  // namespace tembo
