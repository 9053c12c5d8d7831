/*
 * Sorts refusals by kind alone; a kind not listed, NONE included, gives false.
 */
#include "apply/refusal.h"

namespace tembo {

bool about_the_text(const Refused& refused) {
  switch (refused.kind) {
    case Refusal::LINE_FAULT:
    case Refusal::UNREAD_LINES:
    case Refusal::UNUSABLE_KEYS:
    case Refusal::REPEATED: return true;
    default: return false;
  }
}

}  // namespace tembo
