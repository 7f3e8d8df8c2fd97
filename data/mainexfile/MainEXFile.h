#pragma once

#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/IDManager.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class IMainSystem;

namespace mainexfile {

// The game's EX data and the further EX readers registered by number: 0 is
// the main data (a reader list of the game's "EX.ex" and, in debug mode,
// the "EX" folders of the debug data), scripts and components register more
// under numbers from 2 up, each handed out once per run.
class CMainEXFile {
public:
    CMainEXFile();
    ~CMainEXFile();
    CMainEXFile(const CMainEXFile&) = delete;
    CMainEXFile& operator=(const CMainEXFile&) = delete;

    // Builds the main data from the start folder's files; false when one
    // fails its analysis (the user has seen why) or the ini is missing.
    bool LoadMainData(IMainSystem& mainSystem);
    IEXReaderList* GetMainList() const { return m_mainList; }

    // Drops what the id holds, then registers the reader (a reference is
    // added); null only drops.
    void SetReader(int id, IEXReader* reader);
    void ReleaseReader(int id);
    // Borrowed; null when the id holds none.
    IEXReader* FindReader(int id) const;
    std::string GetString(std::string_view name, std::string_view defaultValue, int id) const;
    // A number never handed out in this run nor restored from a state
    // image; -1 when none is left.
    int AllocateID();

    // Reads the file (byte form or text) as a new reader: its id, or -1.
    int LoadEXFile(std::string_view fileName);
    // Puts the byte-form file named like fileName with the extension ".ex"
    // in front of the main data; the name is kept for the state image in
    // any case.
    bool AddEXFileFront(std::string_view fileName);
    // The same with one EX text file.
    bool AddEXSourceFront(std::string_view fileName);

    // The names given to the two calls above and the files loaded, with
    // their ids, as a save image.
    std::vector<std::uint8_t> SaveState() const;
    // Repeats what an image of SaveState records; false at the first thing
    // that fails. Restored ids are reserved.
    bool LoadState(const std::uint8_t* bytes, std::size_t size);

private:
    IEXReaderList* m_mainList;
    common::CIDManager m_ids;
    std::map<int, IEXReader*> m_readers;
    std::map<int, std::string> m_fileNames;
    std::vector<std::string> m_frontFiles;
    std::vector<std::string> m_frontSources;
    std::set<int> m_restoredIDs;
};

} // namespace mainexfile

// The process-wide MainEXFile state, made first and destroyed last among the
// components.
bool CreateMainEXFile();
void DestroyMainEXFile();
// Null while there is no state.
mainexfile::CMainEXFile* GetMainEXFile();
bool LoadMainEXFile(IMainSystem& mainSystem);
void SetMainEXReader(int id, IEXReader* reader);
void ReleaseMainEXReader(int id);
IEXReader* FindMainEXReader(int id);
// The string value of the name in the id's reader; the default when the id
// holds none.
std::string GetMainEXString(std::string_view name, std::string_view defaultValue, int id);
