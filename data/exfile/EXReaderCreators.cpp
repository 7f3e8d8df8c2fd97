/*
 * Makes readers from files, folders and memory. Each creator wraps one analyser call in a lambda
 * and hands it to MakeReader, which creates the reader, runs the lambda on the reader's own
 * analyser and definitions, and either returns the reader or reports the failure and drops it.
 * CreateEXReaderFromMemory only looks at the leading bytes and passes the work to the binary or
 * the text creator.
 */
#include "data/exfile/EXReaderCreators.h"

#include "data/exfile/EXMessages.h"
#include "data/exfile/EXReader.h"
#include "data/exfile/EXReaderList.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/usernotice/UserNotice.h"

#include <cstring>
#include <string>

namespace exfile {

void ShowEXAnalysisFailure(CEXReader& reader)
{
    usernotice::Error(std::string(kMsgAnalysisFailureBox) + reader.GetAnalyser().TakeErrorText());
}

} // namespace exfile

namespace {

// A new reader filled by analyse; null, after the box unless quiet, when
// that fails, the analysis log then also in failure where one is given.
template <class TAnalyse>
IEXReader* MakeReader(TAnalyse analyse, bool quiet = false, std::string* failure = nullptr)
{
    // The reader is made before the analysis because the lambda fills its members. On success its
    // one reference passes to the caller; on failure it is released below, after the log has been
    // read out of it.
    auto* reader = new exfile::CEXReader;
    if (analyse(reader->GetAnalyser(), reader->GetDefinitions()))
        return reader;
    // The log has to be copied before the box is shown, since showing it takes the text out of the
    // log.
    if (failure)
        *failure = reader->GetAnalyser().GetLog().GetText();
    if (!quiet)
        exfile::ShowEXAnalysisFailure(*reader);
    reader->Release();
    return nullptr;
}

IDebugFile* FindDebugFile()
{
    return host::QueryMainSystem<IDebugFile>(IID_IDebugFile);
}

std::size_t Length(int length)
{
    // A negative length becomes 0; cast directly, -1 would turn into the largest size_t.
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

const char* OrEmpty(const char* path)
{
    return path ? path : "";
}

IEXReader* MakeFileReader(const char* path, bool quiet)
{
    IDebugFile* debugFile = FindDebugFile();
    return MakeReader(
        [=](exfile::CEXAnalyser& analyser, exfile::CDefineDataFactory& definitions) {
            // A null path reaches the analyser as an empty string, never as a null pointer.
            return analyser.AnalyseTextFile(definitions, OrEmpty(path), debugFile);
        },
        quiet);
}

} // namespace

IEXReaderList* CreateEXReaderList()
{
    return new exfile::CEXReaderList;
}

IEXReader* CreateEXReaderFromBinaryFile(const char* path)
{
    return MakeReader([path](exfile::CEXAnalyser& analyser, exfile::CDefineDataFactory& definitions) {
        return analyser.AnalyseBinaryFile(definitions, OrEmpty(path));
    });
}

IEXReader* CreateEXReaderFromBinary(const unsigned char* bytes, int length, std::string* failure)
{
    // The box is left on here even when the caller asks for the failure text, so a caller that
    // reports the text as well tells the user twice.
    return MakeReader(
        [=](exfile::CEXAnalyser& analyser, exfile::CDefineDataFactory& definitions) {
            return analyser.AnalyseBinary(definitions, bytes, Length(length));
        },
        false, failure);
}

IEXReader* CreateEXReaderFromFolder(const char* path)
{
    IDebugFile* debugFile = FindDebugFile();
    return MakeReader([=](exfile::CEXAnalyser& analyser, exfile::CDefineDataFactory& definitions) {
        return analyser.AnalyseFolder(definitions, OrEmpty(path), debugFile);
    });
}

IEXReader* CreateEXReaderFromFile(const char* path)
{
    return MakeFileReader(path, false);
}

IEXReader* CreateEXReaderFromFileQuietly(const char* path)
{
    return MakeFileReader(path, true);
}

IEXReader* CreateEXReaderFromText(const unsigned char* bytes, int length, std::string* failure)
{
    IDebugFile* debugFile = FindDebugFile();
    return MakeReader(
        [=](exfile::CEXAnalyser& analyser, exfile::CDefineDataFactory& definitions) {
            return analyser.AnalyseText(definitions, bytes, Length(length), debugFile);
        },
        false, failure);
}

IEXReader* CreateEXReaderFromMemory(const unsigned char* bytes, int length, std::string* failure)
{
    // The second tag takes up bytes 8 to 11, so 12 is the smallest length at which both
    // comparisons below stay inside the buffer; 11 is refused. The same message goes into failure
    // and into the box.
    if (!bytes || length <= 11) {
        if (failure)
            *failure = exfile::kMsgInvalidImage;
        usernotice::Error(exfile::kMsgInvalidImage);
        return nullptr;
    }
    // Both tags must match, and bytes 4 to 7 between them are not looked at. Data that starts with
    // "HEAD" but lacks "EXTF" at 8 is analysed as text.
    if (std::memcmp(bytes, "HEAD", 4) == 0 && std::memcmp(bytes + 8, "EXTF", 4) == 0)
        return CreateEXReaderFromBinary(bytes, length, failure);
    return CreateEXReaderFromText(bytes, length, failure);
}
