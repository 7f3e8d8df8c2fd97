#pragma once

#include "data/obkfactory/OBKFactory.h"
#include "images/cgmanager/CGCache.h"
#include "images/cgmanager/CGManager.h"
#include "tests/data/obkfactory/ArchiveFolder.h"
#include "tests/images/ImageFixture.h"

#include <string>
#include <vector>

namespace imagetest {

// A game folder with the image components, an archive of CGs as archive
// 2 and the two debug CG folders, and the CG manager started on them.
class CGManagerTest : public ImageTest {
protected:
    CGManagerTest()
    {
        CreateOBKFactory();
        CreateCGManager();
    }
    ~CGManagerTest() override
    {
        DestroyCGManager();
        DestroyOBKFactory();
    }

    // Packs the entries into "cg.obk" and starts the manager on it (no
    // archive when entries is empty and noArchive is set).
    void Start(const std::vector<std::pair<std::string, Bytes>>& entries, bool debugMode = false,
               bool noArchive = false)
    {
        IOBKFile* archive = nullptr;
        if (!noArchive) {
            std::vector<obkpack::SPackEntry> pack;
            for (const auto& [name, bytes] : entries)
                pack.push_back({name, bytes});
            // A new archive id and file each time: the factory reads a
            // file of a known name only once.
            const std::string name = "cg" + std::to_string(++m_archives) + ".obk";
            const std::vector<std::uint8_t> image = m_folder.Build(pack, 3);
            (m_gameFolder ? *m_gameFolder : m_folder.Temp()).WriteHostFile(name, std::string(image.begin(), image.end()));
            ASSERT_TRUE(obkfactory::GetOBKFactory()->Open(10 + m_archives, name.c_str()));
            archive = obkfactory::GetOBKFactory()->Get(10 + m_archives);
        }
        ASSERT_TRUE(StartCGManager(archive, debugMode));
    }

    // A file in a debug folder ("01_First" or "02_Last") below the start
    // folder; relative is a host path inside the folder's "CG".
    void WriteDebugFile(const std::string& which, const std::string& relative, const Bytes& bytes)
    {
        const std::string folder = "DebugData/" + which + "/CG/";
        const std::string path = folder + relative;
        m_folder.Temp().MakeHostFolder(path.substr(0, path.rfind('/')));
        m_folder.Temp().WriteHostFile(path, std::string(bytes.begin(), bytes.end()));
    }

    cgmanager::CCGManager& Manager() { return *GetCGManager(); }

    testsupport::CArchiveFolder m_folder;
    int m_archives = 0;
    // Where archives are written when the start folder is not m_folder's
    // (a script machine makes its own).
    const testsupport::CTempFolder* m_gameFolder = nullptr;
};

} // namespace imagetest
