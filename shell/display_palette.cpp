#include "shell/display.h"

// Displays driven by this program are true colour: the bitmap carries its
// own colours and no palette has to be realised.
void RealizeImagePalette(pf::Window, pf::PresentationSpace)
{
}
