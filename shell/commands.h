// The main window's command table: each command's wait and the job of app/
// or output/ it runs.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// When a command waits on idleSem.
enum class CommandWait {
    No,             // runs at once, even while a job runs
    Yes,            // waits before it does anything
    AfterDialog,    // waits after its dialog ended with OK
    OnlyWithImage,  // waits only when an image is loaded
};

struct Command {
    std::uint16_t id;
    CommandWait wait;
    void (*run)(pf::Window client);  // the work after any wait the table row asks for; nullptr: Save As
};

// The command table; nullptr for an id that is not a command.
const Command* FindCommand(std::uint16_t id);

// WM_COMMAND: runs the command with this id (anything else does nothing).
void DispatchCommand(pf::Window client, std::uint16_t id);
