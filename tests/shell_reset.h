// Between test cases: the window's state back to how the program starts.
#pragma once

namespace test {

// Handles, start file, dither job, help, palette and options as at start-up.
void ResetShellState();

}  // namespace test
