/*
 * Joins several readers into one, with their order in the deque as their priority. Numbers,
 * strings and types come from the first reader in which the name exists, while trees, tables and
 * arrays come from the first reader that returns a non-null pointer. Counts and indexed names
 * treat the readers as one long sequence laid end to end. The list owns one reference to each
 * entry and gives it back when it is destroyed.
 */
#include "data/exfile/EXReaderList.h"

#include "data/exfile/EXMessages.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/usernotice/UserNotice.h"

namespace exfile {

CEXReaderList::~CEXReaderList()
{
    // Adding a reader takes over the caller's reference without counting a new one, and this is
    // the matching release. A reader entered twice is released twice, so each entry needs a
    // reference of its own.
    for (IEXReader* reader : m_readers)
        reader->Release();
}

bool CEXReaderList::AddFront(IEXReader* reader)
{
    if (!reader)
        return false;
    // A reader put in front is asked before those already present, so its definitions hide theirs
    // of the same name. A refused null changes nothing.
    m_readers.push_front(reader);
    return true;
}

bool CEXReaderList::AddBack(IEXReader* reader)
{
    if (!reader)
        return false;
    m_readers.push_back(reader);
    return true;
}

IEXReader* CEXReaderList::FirstWith(const char* name) const
{
    for (IEXReader* reader : m_readers) {
        if (reader->Exists(name))
            return reader;
    }
    return nullptr;
}

int CEXReaderList::GetType(const char* name)
{
    IEXReader* reader = FirstWith(name);
    return reader ? reader->GetType(name) : 0;
}

bool CEXReaderList::Exists(const char* name)
{
    return FirstWith(name) != nullptr;
}

int CEXReaderList::GetInt(const char* name, int defaultValue)
{
    IEXReader* reader = FirstWith(name);
    return reader ? reader->GetInt(name, defaultValue) : defaultValue;
}

float CEXReaderList::GetFloat(const char* name, float defaultValue)
{
    IEXReader* reader = FirstWith(name);
    return reader ? reader->GetFloat(name, defaultValue) : defaultValue;
}

void CEXReaderList::GetString(IString* out, const char* name, const char* defaultValue)
{
    // When no reader has the name there is nobody to write the default, so the list does it
    // itself.
    if (IEXReader* reader = FirstWith(name))
        reader->GetString(out, name, defaultValue);
    else if (out)
        out->Set(defaultValue);
}

int CEXReaderList::GetTreeCount()
{
    int count = 0;
    for (IEXReader* reader : m_readers)
        count += reader->GetTreeCount();
    return count;
}

int CEXReaderList::GetDataCount()
{
    int count = 0;
    for (IEXReader* reader : m_readers)
        count += reader->GetDataCount();
    return count;
}

// Finds the reader that holds a position in the joined sequence and turns the index into that
// reader's own. With readers of 3 and 2 names, index 4 passes the first (4 - 3 = 1) and asks the
// second for its name 1; index 5 runs past both and gives false. The count passed in must be the
// one that belongs to nameAt, or the positions shift.
template <class TCount, class TName>
bool CEXReaderList::NameAt(IString* out, int index, TCount count, TName nameAt) const
{
    // Without this test a negative index would be below the first reader's count and be passed on
    // to it.
    if (index < 0)
        return false;
    for (IEXReader* reader : m_readers) {
        const int here = count(*reader);
        if (index < here)
            return nameAt(*reader, out, index);
        index -= here;
    }
    return false;
}

bool CEXReaderList::GetTreeName(IString* out, int index)
{
    return NameAt(
        out, index, [](IEXReader& reader) { return reader.GetTreeCount(); },
        [](IEXReader& reader, IString* text, int at) { return reader.GetTreeName(text, at); });
}

bool CEXReaderList::GetDataName(IString* out, int index)
{
    return NameAt(
        out, index, [](IEXReader& reader) { return reader.GetDataCount(); },
        [](IEXReader& reader, IString* text, int at) { return reader.GetDataName(text, at); });
}

IEXTreeReader* CEXReaderList::GetTree(const char* name)
{
    // The search does not stop at the first reader that knows the name: one that holds it as
    // another type gives null and the next is asked. GetTree can therefore succeed where GetType
    // reports an earlier reader's number.
    for (IEXReader* reader : m_readers) {
        if (IEXTreeReader* tree = reader->GetTree(name))
            return tree;
    }
    return nullptr;
}

IEXTableReader* CEXReaderList::GetTable(const char* name)
{
    // As with GetTree, a reader whose definition of the name is not a table is passed over.
    for (IEXReader* reader : m_readers) {
        if (IEXTableReader* table = reader->GetTable(name))
            return table;
    }
    return nullptr;
}

IEXArrayReader* CEXReaderList::GetArray(const char* name)
{
    for (IEXReader* reader : m_readers) {
        if (IEXArrayReader* array = reader->GetArray(name))
            return array;
    }
    return nullptr;
}

bool CEXReaderList::Reanalyse()
{
    bool analysed = true;
    for (IEXReader* reader : m_readers) {
        // Each failing reader brings up its own box, and a later success does not reset the
        // result.
        if (!reader->Reanalyse()) {
            usernotice::Error(kMsgTextAnalysisFailed);
            analysed = false;
        }
    }
    return analysed;
}

template <class TNames>
bool CEXReaderList::Names(tarnvm::IVMArray* array, const char* name, TNames names) const
{
    if (!name)
        return false;
    // An empty name asks for the top level, which is gathered from all the readers; their results
    // are ignored, so the answer is true even for an empty list. A path is answered by the first
    // reader that succeeds, and the children of the same node in later readers are not merged in.
    if (!*name) {
        for (IEXReader* reader : m_readers)
            names(*reader, array, name);
        return true;
    }
    for (IEXReader* reader : m_readers) {
        if (names(*reader, array, name))
            return true;
    }
    return false;
}

bool CEXReaderList::GetTreeNames(tarnvm::IVMArray* array, const char* name)
{
    // A CEXReader appends after the elements already in the array, so for an empty name the
    // readers' names follow one another in list order.
    return Names(array, name,
                 [](IEXReader& reader, tarnvm::IVMArray* out, const char* at) { return reader.GetTreeNames(out, at); });
}

bool CEXReaderList::GetValueNames(tarnvm::IVMArray* array, const char* name)
{
    return Names(array, name,
                 [](IEXReader& reader, tarnvm::IVMArray* out, const char* at) { return reader.GetValueNames(out, at); });
}

} // namespace exfile
