// The error exit of the stream-based writers.
#pragma once

#include <cstdio>

// Closes the stream (when one is given) and yields -1.
int ConverterFail(std::FILE* stream);
