// Online help, the product information box and message boxes from the
// message table.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern pf::Window hwndHelp;
extern int helpEnabled;  // 1 once the help instance is tied to the main frame

// Shows message `messageId` of the message table in a box (window id ID_MESSAGE_BOX)
// and returns the button pressed; sounds the error tone first when `tone` is
// set. A message the table lacks only sounds the tone and returns MBID_ERROR.
std::uint32_t MessageFromTable(pf::Window owner, std::uint16_t messageId, std::uint32_t style, int tone);

// Creates the help instance for the main frame; on failure tells the user once.
void InitHelp();

// The Help menu's commands; each does nothing while help is not enabled.
void ShowUsingHelp();    // IDM_USING_HELP
void ShowGeneralHelp();  // IDM_GENERAL_HELP
void ShowHelpIndex();    // IDM_HELP_INDEX

// The product information box (DLG_PRODUCT_INFO).
void ShowProductInformation(pf::Window owner);
