/*
 * Lets scripts open archives and look through their entry names by function number. The helpers
 * take an IOBKFile member pointer, so that finding the archive and answering for a missing factory
 * (0 or an empty string) is written once for each kind of call. The searches, cases 4 to 6, leave
 * their matches in the archive object, and cases 7 and 8 read that list, so a script has to search
 * an identifier before it asks for found names.
 */
#include "data/DataLibraries.h"
#include "data/obkfactory/OBKFactory.h"
#include "foundation/common/StringWrapper.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace obkfactory {

namespace {

// The archive object of the id, made empty when the id has none; null
// only outside the factory's lifetime.
IOBKFile* Archive(std::int32_t id)
{
    // Going through Get means that even a count or a search on an unused identifier adds an empty
    // archive object to the factory.
    COBKFactory* factory = GetOBKFactory();
    return factory ? factory->Get(id) : nullptr;
}

int Count(std::int32_t id, int (IOBKFile::*count)())
{
    IOBKFile* archive = Archive(id);
    return archive ? (archive->*count)() : 0;
}

int Search(std::int32_t id, int (IOBKFile::*search)(const char*), const std::string& pattern)
{
    IOBKFile* archive = Archive(id);
    return archive ? (archive->*search)(pattern.c_str()) : 0;
}

std::string Name(std::int32_t id, void (IOBKFile::*name)(IString*, int), int index)
{
    // The text stays empty when there is no archive to fill it.
    common::CStringWrapper text;
    if (IOBKFile* archive = Archive(id))
        (archive->*name)(&text, index);
    return text.Str();
}

} // namespace

tarnvm::CHLLValue* OBKFactoryDispatch(tarnvm::CHLLValue* result, unsigned function,
                                      std::vector<tarnvm::CHLLArg>* arguments)
{
    const tarnvm::CHLLArgs a(arguments);
    COBKFactory* factory = GetOBKFactory();
    switch (function) {
    case 0:
        // Testing factory first keeps the call from being made through a null pointer; the script
        // then gets false.
        result->SetBool(factory && factory->Exists(a[0].GetString().c_str()));
        break;
    case 1:
        result->SetBool(factory && factory->Open(a[0].GetInt(), a[1].GetString().c_str()));
        break;
    case 2:
        result->SetInt(Count(a[0].GetInt(), &IOBKFile::GetCount));
        break;
    case 3:
        *result = tarnvm::CHLLValue(Name(a[0].GetInt(), &IOBKFile::GetName, a[1].GetInt()));
        break;
    case 4:
        result->SetInt(Search(a[0].GetInt(), &IOBKFile::FindContaining, a[1].GetString()));
        break;
    case 5:
        result->SetInt(Search(a[0].GetInt(), &IOBKFile::FindPrefix, a[1].GetString()));
        break;
    case 6:
        result->SetInt(Search(a[0].GetInt(), &IOBKFile::FindSuffix, a[1].GetString()));
        break;
    case 7:
        result->SetInt(Count(a[0].GetInt(), &IOBKFile::GetFoundCount));
        break;
    case 8:
        *result = tarnvm::CHLLValue(Name(a[0].GetInt(), &IOBKFile::GetFoundName, a[1].GetInt()));
        break;
    default:
        result->SetInvalid();
        break;
    }
    return result;
}

} // namespace obkfactory
