// Settings of the Qt clipboard and printer layer that tests reach for.
#pragma once

#include <string>

// When `path` is not empty the system profile names a default printer,
// QT_PDF_FILE_PRINTER, whose jobs are written to that PDF file at 300 dpi
// instead of going to a CUPS queue. Empty: the CUPS default destination again.
inline constexpr const char* QT_PDF_FILE_PRINTER = "LUMY-PDF-File";
void QtSetPrintFile(const std::string& path);
