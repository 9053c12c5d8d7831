// The end of a conversion's output.
#pragma once

namespace tembo {

// Flushes standard output. When any write to it failed, the result may be
// cut short: says so and ends the program with status 255.
void finish_output();

}  // namespace tembo
