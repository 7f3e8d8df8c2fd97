#pragma once

#include "foundation/common/EXReaderInterface.h"

#include <string>

// How every subsystem gets EX readers. Each creator returns a new reader
// with one reference, the caller's, or null when its source fails the
// analysis; the user then sees the analysis log in an error box. The text
// creators resolve the authoring tool's constants through the main system's
// debug information when there is one.

IEXReaderList* CreateEXReaderList();
// A missing file gives an empty reader, which reads the file at its next
// Reanalyse.
IEXReader* CreateEXReaderFromBinaryFile(const char* path);
IEXReader* CreateEXReaderFromBinary(const unsigned char* bytes, int length, std::string* failure = nullptr);
// Every text file of the folder and its sub-folders; a missing folder gives
// an empty reader.
IEXReader* CreateEXReaderFromFolder(const char* path);
// A file whose extension is neither "txtex" nor "txt" gives an empty reader.
IEXReader* CreateEXReaderFromFile(const char* path);
// The same without the error box, for a caller that tells the user itself
// (the analysis log is in the developer log either way).
IEXReader* CreateEXReaderFromFileQuietly(const char* path);
IEXReader* CreateEXReaderFromText(const unsigned char* bytes, int length, std::string* failure = nullptr);
// The byte form when the bytes start like it ("HEAD", and "EXTF" at 8),
// else text. Fewer than 12 bytes are refused with an error box. A caller
// that reports a refusal itself gets the box's text in failure.
IEXReader* CreateEXReaderFromMemory(const unsigned char* bytes, int length, std::string* failure = nullptr);

namespace exfile {

class CEXReader;

// Shows the reader's analysis log in the error box and empties the log.
void ShowEXAnalysisFailure(CEXReader& reader);

} // namespace exfile
