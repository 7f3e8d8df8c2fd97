#pragma once

#include "foundation/filesystem/File.h"

#include <string>
#include <string_view>

namespace textfile {

// Writes one text file with Windows line ends: a line feed that does not
// follow a carriage return gets one, also when the carriage return ended
// the text of the previous call.
class CTextFileWriter {
public:
    // Closes a file still open (its result does not matter here) and
    // creates or truncates the named one.
    bool Open(std::string_view name);
    // False when the system reports an error closing the file.
    bool Close();
    // Every byte of the converted text must be written.
    bool Write(std::string_view text);
    bool IsOpen() const { return m_file.IsOpen(); }

private:
    filesystem::CFile m_file;
    bool m_lastWasCarriageReturn = false;
};

} // namespace textfile

// The script library's operations on the one program-wide writer. Paths are
// used as given, relative to the current folder (the start folder).

// Makes the writer when there is none and opens the file for writing.
bool TextFileOpen(const char* name);
// True when there is no writer; the writer stays when closing fails.
bool TextFileClose();
// False without an open file; true for an empty text.
bool TextFileWrite(const char* text);
// The whole file's bytes up to the first NUL, unconverted.
bool TextFileRead(const char* name, std::string& out);
// Closes and drops the writer (component creation and destruction).
void DestroyTextFileWriter();
