// The Image information dialog (DLG_IMAGE_INFO).
#pragma once

#include "platform/platform.h"

pf::Param ImageInfoDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2);
