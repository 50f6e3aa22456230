#pragma once

#include <QString>
#include <string>

#include "ui/fields.h"

namespace velorn {

// Plain text files of the Rev. comp. page, named in the file system's
// encoding. Failures throw PlatformError, which the common error report shows.

// The whole file as memo text: each CR LF, lone CR and lone LF becomes one
// "\n"; the bytes are Windows-1252. Throws "Cannot open file <name>", or
// "File <name> is too large: ..." when the text would exceed maxLength
// characters; a read error throws the platform's text.
QString LoadTextFile(const std::string& fileName, qsizetype maxLength);

// Writes each line followed by CR LF, replacing an existing file. Throws
// "Cannot create file <name>", or the platform's text ("Disk full", ...) if
// writing fails, in which case a file that was there stays as it was.
void SaveTextFile(const std::string& fileName, const MemoLines& lines);

}  // namespace velorn
