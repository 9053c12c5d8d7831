/*
 * Compares two key tables operation by operation, 1 to FUNCTION_COUNT, and turns the differences
 * into a merged table, lists of operation numbers, a rewritten key line or a line to show. The
 * functions share no state and leave their arguments as they are. Both lists come out in rising
 * order of number. rewrite_changed_keys finds the differences in the tables but edits the line, so
 * `present` must be what that line decodes to.
 */
#include "apply/changes.h"

#include "keys/catalogue.h"
#include "keys/notation.h"
#include "settings/key_line.h"

namespace tembo {

namespace {

bool refused(KeyCode present, KeyCode wanted) {
  // The comparison comes first, so key_fault is not even asked about a key that stays.
  return wanted != present && key_fault(wanted) != KeyFault::NONE;
}

// Where a key's four digits stand in a key line.
std::size_t digits_offset(int number, bool second) {
  // Operations stand in the line by their catalogue position, not their number. At position 3 the
  // first key starts 24 digits after the tag, the second 28.
  return KEY_LINE_TAG.size() + 8 * static_cast<std::size_t>(entry_for_number(number).position) +
         (second ? 4 : 0);
}

}  // namespace

KeyTable merge_keys(const KeyTable& present, const KeyTable& wanted, const NamedSlots& named) {
  KeyTable merged = present;
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    // An operation that is named without keys still takes the wanted entry, which clears its
    // present keys.
    if (named[number]) merged[number] = wanted[number];
  }
  return merged;
}

std::vector<int> refused_operations(const KeyTable& present, const KeyTable& wanted) {
  std::vector<int> numbers;
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    if (refused(present[number].first, wanted[number].first) ||
        refused(present[number].second, wanted[number].second)) {
      numbers.push_back(number);
    }
  }
  return numbers;
}

std::pair<KeyFault, KeyFault> refused_key_faults(const KeyTable& present, const KeyTable& wanted, int number) {
  const auto fault = [](KeyCode now, KeyCode given) { return refused(now, given) ? key_fault(given) : KeyFault::NONE; };
  return {fault(present[number].first, wanted[number].first), fault(present[number].second, wanted[number].second)};
}

std::string rewrite_changed_keys(std::string_view present_line, const KeyTable& present,
                                 const KeyTable& wanted, std::string_view given_line) {
  std::string line(present_line);
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    for (const bool second : {false, true}) {
      const KeyCode now = second ? present[number].second : present[number].first;
      const KeyCode next = second ? wanted[number].second : wanted[number].first;
      if (now == next) continue;
      const std::size_t at = digits_offset(number, second);
      // Four digits replace four, so the offsets of later keys hold. `given_line` is read at the
      // same offset and must therefore be a whole key line with its tag.
      line.replace(at, 4, given_line.empty() ? code_digits(next) : std::string(given_line.substr(at, 4)));
    }
  }
  return line;
}

std::vector<int> changed_operations(const KeyTable& present, const KeyTable& wanted) {
  std::vector<int> numbers;
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    if (!(present[number] == wanted[number])) numbers.push_back(number);
  }
  return numbers;
}

std::string change_line(const KeyTable& present, const KeyTable& wanted, int number) {
  const CatalogueEntry& entry = entry_for_number(number);
  std::string line(entry.label);
  // Tabs part the fields, and a key slot is written even when it has no key, so the columns stay
  // in place.
  for (const std::string& key :
       {shown_key(present[number].first), shown_key(present[number].second), std::string("→"),
        shown_key(wanted[number].first), shown_key(wanted[number].second)}) {
    line += '\t';
    line += key;
  }
  line += "\t; ";
  line += entry.description;
  line += '\n';
  return line;
}

}  // namespace tembo
