// What new keys change in a settings file's key table, and which of them
// cannot be pressed.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keys/key_code.h"
#include "keys/notation.h"

namespace tembo {

// Which operations a definition text names.
using NamedSlots = std::array<bool, FUNCTION_COUNT + 1>;

// The keys of `wanted` for the named operations, those of `present` for
// the others.
KeyTable merge_keys(const KeyTable& present, const KeyTable& wanted, const NamedSlots& named);

// The operations, by number, whose new first or second key is not the key
// they have now and cannot be pressed (is_usable_key) or would not come
// back through a definition text (has_notation): an odd key that was there
// already is left as it is.
std::vector<int> refused_operations(const KeyTable& present, const KeyTable& wanted);

// Why an operation's first and second keys are refused (NONE for a key
// that is not).
std::pair<KeyFault, KeyFault> refused_key_faults(const KeyTable& present, const KeyTable& wanted, int number);

// The key line `present_line`, which holds `present`, with only the digits
// of the keys that `wanted` changes rewritten; every other byte stays, the
// case of its digits too. The new digits are those of `given_line` where a
// key line is given, else small letters.
std::string rewrite_changed_keys(std::string_view present_line, const KeyTable& present,
                                 const KeyTable& wanted, std::string_view given_line);

// The operations whose keys change, by number.
std::vector<int> changed_operations(const KeyTable& present, const KeyTable& wanted);

// One line for a change: number, old first and second key, new first and
// second key (a code without notation as its four digits) and the
// description: " 40:\t^H\t[BS]\t→\t^Q\t[BS]\t; １文字削除(カーソルの左側)".
std::string change_line(const KeyTable& present, const KeyTable& wanted, int number);

}  // namespace tembo
