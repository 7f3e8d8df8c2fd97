// merel-ex: compiles EX text into the byte form games ship, and prints a
// byte-form (or text) file as EX text.
//
//   merel-ex compile <input.txtex> <output.ex>
//   merel-ex print <input> [<output.txtex>]
//
// Paths are host paths. Printed text is code page 932 with "\r\n", as EX
// text files are. Analysis errors go to standard error in the engine's own
// words.
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/EXAnalyser.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXFormat.h"
#include "data/exfile/EXTextSerializer.h"
#include "foundation/common/PathString.h"
#include "foundation/filesystem/WholeFile.h"
#include "platform/HostPath.h"
#include "tools/ex/EXBinaryWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Translates EX data between its text form and its byte form. Both commands go through Analyse,
// which detects the form of the input and fills a definitions object; compiling then serialises
// that object to bytes, and printing serialises it to readable text. Host paths are converted to
// engine paths just before the engine's file functions are called, while messages keep the path as
// the user typed it.
int Usage()
{
    std::fputs("usage: merel-ex compile <input.txtex> <output.ex>\n"
               "       merel-ex print <input> [<output.txtex>]\n",
               stderr);
    return 2;
}

int Fail(const std::string& what)
{
    std::fprintf(stderr, "merel-ex: %s\n", what.c_str());
    return 1;
}

bool IsTextName(const std::string& path)
{
    const std::string extension = GetFileExtension(path);
    return extension == "txtex" || extension == "txt";
}

// The size test comes first because the second tag occupies bytes 8 to 11, so anything shorter
// than 12 bytes cannot be compared.
bool IsByteForm(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "HEAD", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "EXTF", 4) == 0;
}

// Reads either form into definitions; the analyser logs what fails.
bool Analyse(const std::string& hostPath, exfile::CDefineDataFactory& definitions, std::string& error)
{
    const std::string path = platform::ToEnginePath(hostPath);
    std::vector<std::uint8_t> bytes;
    // Reading is capped at the maximum size, and any result other than a complete read is treated
    // as unreadable.
    if (ReadWholeFile(path, exfile::kMaxEXUnpackedSize, bytes) != EBoundedRead::Read) {
        error = "cannot read " + hostPath;
        return false;
    }
    exfile::CEXAnalyser analyser;
    // Content is checked before the name, so a file with the byte form's tags is analysed as such
    // whatever its extension. The extension matters only for the rest.
    if (IsByteForm(bytes)) {
        if (analyser.AnalyseBinary(definitions, bytes.data(), bytes.size()))
            return true;
    } else if (!IsTextName(path)) {
        error = hostPath + " is neither the byte form nor EX text (.txtex, .txt)";
        return false;
    } else if (analyser.AnalyseTextFile(definitions, path, nullptr)) {
        return true;
    }
    // Reached when either analyser call fails. This message names just the file, since the details
    // are in the analyser's log.
    error = "cannot analyse " + hostPath;
    return false;
}

bool WriteOut(const std::string& hostPath, const void* bytes, std::size_t size)
{
    return WriteWholeFile(platform::ToEnginePath(hostPath), bytes, static_cast<int>(size));
}

int Compile(const std::string& input, const std::string& output)
{
    // Analyse accepts byte-form files under other names, so compiling does its own check and
    // refuses them by extension before reading anything.
    if (!IsTextName(input))
        return Fail(input + " is not EX text (.txtex, .txt)");
    exfile::CDefineDataFactory definitions;
    std::string error;
    if (!Analyse(input, definitions, error))
        return Fail(error);
    std::vector<std::uint8_t> image;
    // The image is complete in memory before the output is touched, so data that cannot be
    // serialised leaves an existing output file as it was.
    if (!ex::WriteEXBinary(definitions, image, error))
        return Fail(error);
    if (!WriteOut(output, image.data(), image.size()))
        return Fail("cannot write " + output);
    return 0;
}

// A null output means standard output. Nothing is written until the whole text has been
// serialised.
int Print(const std::string& input, const char* output)
{
    exfile::CDefineDataFactory definitions;
    std::string error;
    if (!Analyse(input, definitions, error))
        return Fail(error);
    std::string text;
    exfile::CEXErrorLog log;
    if (!exfile::SerializeReadableEXText(definitions, text, log)) {
        // The serializer's complaints are collected in this local log and must be flushed before
        // returning.
        log.Flush();
        return Fail(input + " holds data EX text cannot express");
    }
    if (output)
        return WriteOut(output, text.data(), text.size()) ? 0 : Fail(std::string("cannot write ") + output);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The flush makes a failed write of buffered text show in the exit code.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    // Counts include the program name, so compiling needs exactly 4 and printing 3 or 4. Anything
    // else falls through to usage.
    if (command == "compile" && argc == 4)
        return Compile(argv[2], argv[3]);
    if (command == "print" && (argc == 3 || argc == 4))
        return Print(argv[2], argc == 4 ? argv[3] : nullptr);
    return Usage();
}
