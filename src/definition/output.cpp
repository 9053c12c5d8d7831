/*
 * Turns a failed flush of standard output into an error exit.
 */
#include "definition/output.h"

#include "platform/dos_text.h"

namespace tembo {

void finish_output() {
  if (!flush_output()) end_program("\n出力ファイルに書き込めません。\n", STATUS_ERROR);
}

}  // namespace tembo
