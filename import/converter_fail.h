// The error exit of the stream-based readers and writers.
#pragma once

#include <cstdio>

// Closes the stream (when one is given), drops the message and yields -1.
// The message names the failure for a reader of the code; the user sees only
// the one unsupported-format or save-failure message.
int ConverterFail(const char* message, std::FILE* stream);
