/*
 * Joins many definition files into one reader: a name is cut at its first dot, the front picks a
 * file from the map and the rest is asked of that file's own reader. Files enter from a folder,
 * from bytes or from text, each through Store, which lower-cases the key and takes over the
 * reader. The lock guards just the map; analysing and asking a file happen outside it, on counted
 * references.
 */
#include "engine3d/core/VuzaEXReader.h"

#include "data/exfile/EXReaderCreators.h"
#include "engine3d/core/Engine3DTexts.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <utility>

namespace sealengine {

namespace {

std::string NameOf(const char* name)
{
    return name ? std::string(name) : std::string();
}

bool IsDefinitionFile(const std::string& path)
{
    const std::string extension = GetFileExtension(path);
    return extension == "txtex" || extension == "txt";
}

} // namespace

// Takes over the caller's reference in every case, also when it refuses a key already present, so
// callers must not release the reader afterwards.
bool CVuzaEXReader::Store(const std::string& key, IEXReader* reader, std::string path, bool replace)
{
    common::CCountedRef<IEXReader> held(reader);
    reader->Release();
    // Declared above the lock on purpose: locals are destroyed in reverse order, so the lock goes
    // first.
    SFile replaced;
    std::lock_guard lock(m_lock);
    auto [entry, inserted] = m_files.try_emplace(ToLowerASCII(key));
    if (!inserted && !replace)
        return false;
    // The old reader is released after the lock is left.
    replaced = std::move(entry->second);
    entry->second = SFile{std::move(held), std::move(path)};
    return true;
}

void CVuzaEXReader::LoadFolder()
{
    if (m_folder.empty())
        return;
    for (const std::string& path : ListFilesRecursive(m_folder)) {
        // A path shorter than the folder would make the substr below throw.
        if (!IsDefinitionFile(path) || path.size() < m_folder.size())
            continue;
        // The key is the directory below the folder, not the file name: of several files in one
        // directory the first that analyses is kept.
        const std::string key = GetDirectoryName(std::string_view(path).substr(m_folder.size()));
        if (HasFile(key))
            continue;
        // Analysed without the lock: lookups go on meanwhile.
        if (IEXReader* reader = CreateEXReaderFromFile(path.c_str()))
            Store(key, reader, path, false);
    }
}

bool CVuzaEXReader::AddFromBinary(const std::string& key, const std::uint8_t* bytes, int size)
{
    // Spares the analysis; Store checks again under the lock, as another thread may add the key in
    // between.
    if (HasFile(key))
        return false;
    IEXReader* reader = CreateEXReaderFromBinary(bytes, size);
    return reader && Store(key, reader, std::string(), false);
}

bool CVuzaEXReader::AddFromText(const std::string& key, const std::string& text)
{
    IEXReader* reader =
        CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // Text replaces an entry of the same key, which binary data does not. The empty path keeps it
    // out of Reanalyse.
    return reader && Store(key, reader, std::string(), true);
}

bool CVuzaEXReader::HasFile(const std::string& key) const
{
    std::lock_guard lock(m_lock);
    return m_files.count(ToLowerASCII(key)) != 0;
}

common::CCountedRef<IEXReader> CVuzaEXReader::SplitName(std::string& name) const
{
    // Sword.Stats.Power gives the key sword and leaves Stats.Power, so a key that itself holds a
    // dot would not be found. Without a dot the whole name is the key and the rest becomes empty.
    // An unknown key leaves name as it was.
    const std::size_t dot = name.find('.');
    const std::string key = ToLowerASCII(std::string_view(name).substr(0, dot));
    common::CCountedRef<IEXReader> file;
    {
        std::lock_guard lock(m_lock);
        const auto found = m_files.find(key);
        if (found == m_files.end())
            return file;
        // This reference keeps the reader alive after the lock is left, even if Store replaces the
        // entry meanwhile.
        file = found->second.reader;
    }
    name = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    return file;
}

SEXTree CVuzaEXReader::FindTree(const std::string& name) const
{
    std::string rest = name;
    // Noted before the split: afterwards a bare file name and one ending in a dot both leave an
    // empty rest.
    const bool dotted = name.find('.') != std::string::npos;
    SEXTree result;
    result.file = SplitName(rest);
    if (result.file)
        result.tree = dotted ? result.file->GetTree(rest.c_str()) : static_cast<IEXTreeReader*>(result.file.Get());
    if (!result.tree)
        result.file.Reset();
    return result;
}

int CVuzaEXReader::GetType(const char* name)
{
    std::string rest = NameOf(name);
    const bool dotted = rest.find('.') != std::string::npos;
    const common::CCountedRef<IEXReader> file = SplitName(rest);
    if (!file)
        return 0;
    if (!dotted)
        return 6;
    const int type = file->GetType(rest.c_str());
    // A bare file name gave 6 above, so a 6 from inside a file becomes 7 and the two stay
    // distinct.
    return type == 6 ? 7 : type;
}

bool CVuzaEXReader::Exists(const char* name)
{
    std::string rest = NameOf(name);
    const bool dotted = rest.find('.') != std::string::npos;
    const common::CCountedRef<IEXReader> file = SplitName(rest);
    return file && (!dotted || file->Exists(rest.c_str()));
}

int CVuzaEXReader::GetInt(const char* name, int defaultValue)
{
    std::string rest = NameOf(name);
    const common::CCountedRef<IEXReader> file = SplitName(rest);
    return file ? file->GetInt(rest.c_str(), defaultValue) : defaultValue;
}

float CVuzaEXReader::GetFloat(const char* name, float defaultValue)
{
    std::string rest = NameOf(name);
    const common::CCountedRef<IEXReader> file = SplitName(rest);
    return file ? file->GetFloat(rest.c_str(), defaultValue) : defaultValue;
}

void CVuzaEXReader::GetString(IString* out, const char* name, const char* defaultValue)
{
    std::string rest = NameOf(name);
    const common::CCountedRef<IEXReader> file = SplitName(rest);
    if (file)
        file->GetString(out, rest.c_str(), defaultValue);
    else if (out)
        out->Set(defaultValue);
}

int CVuzaEXReader::GetTreeCount()
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_files.size());
}

bool CVuzaEXReader::GetTreeName(IString* out, int index)
{
    std::lock_guard lock(m_lock);
    if (!out || index < 0 || static_cast<std::size_t>(index) >= m_files.size())
        return false;
    // The index follows the map's sorted keys, so it can shift when a file is added; names come
    // out in lower case.
    out->Set(std::next(m_files.begin(), index)->first.c_str());
    return true;
}

IEXTreeReader* CVuzaEXReader::GetTree(const char* name)
{
    return FindTree(NameOf(name)).tree;
}

IEXTableReader* CVuzaEXReader::GetTable(const char* name)
{
    std::string rest = NameOf(name);
    const common::CCountedRef<IEXReader> file = SplitName(rest);
    return file ? file->GetTable(rest.c_str()) : nullptr;
}

IEXArrayReader* CVuzaEXReader::GetArray(const char* name)
{
    std::string rest = NameOf(name);
    const common::CCountedRef<IEXReader> file = SplitName(rest);
    return file ? file->GetArray(rest.c_str()) : nullptr;
}

bool CVuzaEXReader::Reanalyse()
{
    if (m_folder.empty())
        return true;
    // Copied out so that analysing and notices run without the lock; entries with no path have
    // nothing to read again.
    std::vector<std::pair<std::string, std::string>> files; // key, path
    {
        std::lock_guard lock(m_lock);
        for (const auto& [key, file] : m_files) {
            if (!file.path.empty())
                files.emplace_back(key, file.path);
        }
    }
    bool failed = false;
    for (const auto& [key, path] : files) {
        // The user is told below, once per file.
        if (IEXReader* reader = CreateEXReaderFromFileQuietly(path.c_str())) {
            Store(key, reader, path, true);
            continue;
        }
        // The entry is left alone, so the last reader that analysed stays in use.
        usernotice::Error(std::string(texts::kDefinitionReanalyseBegin) + key + texts::kDefinitionReanalyseEnd);
        failed = true;
    }
    // Picks up files under keys not yet known; a failure there does not change the result.
    LoadFolder();
    return !failed;
}

bool CVuzaEXReader::GetTreeNames(tarnvm::IVMArray* array, const char* name)
{
    std::string rest = NameOf(name);
    const bool dotted = rest.find('.') != std::string::npos;
    const common::CCountedRef<IEXReader> file = SplitName(rest);
    if (!file || !array)
        return false;
    if (dotted)
        return file->GetTreeNames(array, rest.c_str());
    const int count = file->GetTreeCount();
    // Sized before filling; a failure in the loop leaves the array partly filled.
    if (!array->Realloc(count))
        return false;
    for (int i = 0; i < count; ++i) {
        common::CStringWrapper treeName;
        if (!file->GetTreeName(&treeName, i) || !array->SetString(i, treeName.Str().c_str()))
            return false;
    }
    return true;
}

bool CVuzaEXReader::GetValueNames(tarnvm::IVMArray* array, const char* name)
{
    std::string rest = NameOf(name);
    // A bare file name is refused here, unlike in GetTreeNames.
    if (rest.find('.') == std::string::npos)
        return false;
    const common::CCountedRef<IEXReader> file = SplitName(rest);
    return file && file->GetValueNames(array, rest.c_str());
}

} // namespace sealengine
