#include "tools/convert_edits.h"

int ParseEditOption(int, char**, int&, std::string&)
{
    return 0;
}

bool ApplyEdits()
{
    return true;
}

const char* EditUsage()
{
    return "";
}
