#pragma once

#include "data/obkfactory/OBKInterface.h"
#include "foundation/common/RefCounter.h"

#include <map>

namespace obkfactory {

class COBKFile;

// Archive identifiers the engine's own components use; the others belong to
// the scripts.
enum EArchiveId : int {
    kCGArchive = 2,
    kFlatArchive = 3,
    kPactArchive = 4,
    kSoundArchive = 5, // the sound and the voice archive together
    kScenarioArchive = 7,
    k3DArchive = 8,
};

// One archive object per identifier, each made on first use and held with
// one reference until the factory goes.
class COBKFactory : public common::SuicideRefCounter<IOBKFactory> {
public:
    COBKFactory() = default;

    bool Exists(const char* name) override;
    bool Open(int id, const char* fileName) override;
    IOBKFile* Get(int id) override;

    // True when every archive object carries the rebuilt mark (and when
    // there is none).
    bool AreAllRebuilt() const;

protected:
    ~COBKFactory() override;

private:
    COBKFile* GetArchive(int id);

    std::map<int, COBKFile*> m_archives;
};

// The program-wide factory; null before CreateOBKFactory and after
// DestroyOBKFactory.
COBKFactory* GetOBKFactory();

} // namespace obkfactory

// Replaces the program-wide factory with a new, empty one; always true.
bool CreateOBKFactory();
// Gives up the program-wide factory. Components that added a reference of
// their own keep it (and its archive objects) alive until they release it.
void DestroyOBKFactory();

// The archive object of the identifier after adding the game folder's file
// named by the compiled script's name without its extension followed by
// fileName (say "CG.obk"), when that file exists. An absent file gives the
// identifier's object as it is; null when the file cannot be read, or there
// is no factory or no start ini to name the script.
IOBKFile* OpenGameFolderArchive(int id, const char* fileName);

// Whether every opened archive carries the rebuilt mark; true when there is
// no factory.
bool AreArchivesRebuilt();
