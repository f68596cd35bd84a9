// The edit options of lumy-convert, applied in the order given.
#pragma once

#include <string>

#include "image/picture.h"
#include "image/turn.h"

// Looks at argv[i]. Returns 1 when it was an edit option (i is left on its
// last argument), 0 when it is not an edit option, -1 on a bad value
// (error says why).
int ParseEditOption(int argc, char** argv, int& i, std::string& error);

// The edits as one turn when each is a mirror or a quarter turn (or there
// are none); false when any other edit was asked for.
bool EditsAsTurn(Turn* turn);

// True when the command line asked for an edit.
bool HasEdits();

// Applies the parsed edits in order to picture; false (picture unchanged)
// when one failed. The picture keeps its metadata, marked as edited.
bool ApplyEdits(Picture* picture);

// Lines for the usage text, one per option.
const char* EditUsage();

// Forgets the parsed edits and settings (for a second command line in one process).
void ClearEdits();
