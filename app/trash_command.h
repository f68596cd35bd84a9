// File > Move to trash (Del): throws the shown file away while browsing.
#pragma once

#include <string>

#include "platform/platform.h"

// The question and the refusal, with the file's name.
std::string TrashQuestion(const std::string& name);
std::string TrashRefusal(const std::string& name);

// Asks "Move NAME to the trash?" (No the default) and on Yes moves the
// shown file to the user's trash, then shows the next picture of the folder
// or the command-line list; with none left the window is empty, as at
// start-up. When the trash refuses the file, a message says so and nothing
// changes. A picture without a file (a paste, standard input) is left alone.
void MoveShownFileToTrash(pf::Window client);
