#include "app/pointer.h"

void SetWaitPointer(pf::Window)
{
    pf::SetPointer(pf::PointerShape::Wait);
    // Without a mouse the pointer is hidden; show it so the wait is visible.
    if (!pf::MousePresent())
        pf::ShowPointer(true);
}

void RestorePointer()
{
    if (!pf::MousePresent())
        pf::ShowPointer(false);
    pf::SetPointer(pf::PointerShape::Arrow);
}
