/*
 * Compares the key table that is present with the one wanted, and turns the differences into
 * operation numbers and lines of text. merge_keys keeps the present keys of operations that were
 * not named; refused_operations and changed_operations list numbers in ascending order, each fit
 * to be passed with the same two tables to refused_keys_line or change_line. Tables are indexed by
 * operation number, so the loops start at 1 and leave slot 0 alone.
 */
#include "settings/changes.h"

#include "keys/catalogue.h"
#include "keys/notation.h"

namespace tembo {

namespace {

// A code that already stands in the same slot passes even when it is not usable, so an odd key
// left alone does not block other edits.
bool refused(KeyCode present, KeyCode wanted) { return wanted != present && !is_usable_key(wanted); }

}  // namespace

KeyTable merge_keys(const KeyTable& present, const KeyTable& wanted, const NamedSlots& named) {
  KeyTable merged = present;
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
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

std::string refused_keys_line(const KeyTable& present, const KeyTable& wanted, int number) {
  const CatalogueEntry& entry = entry_for_number(number);
  std::string line(entry.label);
  if (refused(present[number].first, wanted[number].first)) {
    // Each key is tested by itself: with only the second refused, the line has no first-key field.
    line += "\t第１キー " + shown_key(wanted[number].first);
  }
  if (refused(present[number].second, wanted[number].second)) {
    line += "\t第２キー " + shown_key(wanted[number].second);
  }
  line += "\t; ";
  line += entry.description;
  line += '\n';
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
