/*
 * Checks that images are kept and read back by name: a name that begins with "<memory>" stays in
 * memory, while other names become entries in the fake save folder's files map. The fixture stacks
 * the fake folder, the compressor and the manager on each other. Tests write through StoreText,
 * read through Fetched and look straight into saveData->files where the stored form matters.
 * Copied and lent images are judged by comparing them with what Fetched gives.
 */
#include "vm/tarnvm/ResumeManager.h"

#include "foundation/memory/FastMemory.h"
#include "tests/support/FakeSaveData.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/MemoryFileCompress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarnvm::CReadFile;
using tarnvm::CResumeManager;
using tarnvm::CWriteFile;

class ResumeManager : public testing::Test {
protected:
    // The reference added here is the one the destructor gives back, so saveData can be read for
    // the whole of a test.
    ResumeManager()
    {
        saveData->AddRef();
        compress.Initialize();
    }
    ~ResumeManager() override { saveData->Release(); }

    bool StoreText(const std::string& name, const std::string& text, bool compressed)
    {
        CWriteFile writer;
        writer.Write(text.data(), static_cast<int>(text.size()));
        return manager.Store(name, writer, compressed);
    }
    // The image under the name as the resume code reads it (files
    // expanded); "<none>" when there is none.
    std::string Fetched(const std::string& name, bool expand = true)
    {
        CReadFile reader;
        if (!manager.Fetch(name, reader, expand))
            return "<none>";
        // Built from pointer and size, so zero bytes count: an image of R, S, M and 0 comes back
        // as four characters, not three.
        return {reinterpret_cast<const char*>(reader.Buffer().Data()), static_cast<std::size_t>(reader.GetSize())};
    }

    // The order of these members matters: compress is built from saveData and manager from
    // compress, and members are initialized in the order of their declaration.
    testsupport::CFakeSaveData* saveData = new testsupport::CFakeSaveData;
    tarnvm::CMemoryFileCompress compress{saveData};
    CResumeManager manager{compress};
};

TEST_F(ResumeManager, OnlyNamesThatBeginWithTheWholePrefixStayInMemory)
{
    const struct {
        const char* name;
        bool memory;
    } cases[] = {
        {"<memory>", true}, {"<memory>slot 1", true}, {"<memor", false}, {"x<memory>a", false},
        {"<MEMORY>a", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CResumeManager::IsMemoryName(c.name), c.memory) << c.name;

    // Asking for compression makes no difference to a memory name. "<memor" is two characters
    // short of the prefix, so it goes to a file.
    ASSERT_TRUE(StoreText("<memory>", "raw", true));
    EXPECT_TRUE(saveData->files.empty()) << "memory images are never compressed into files";
    EXPECT_EQ(Fetched("<memory>"), "raw");
    ASSERT_TRUE(StoreText("<memor", "filed", true));
    EXPECT_TRUE(saveData->files.contains("<memor"));
}

TEST_F(ResumeManager, ExistsAndDeleteForBothKindsOfName)
{
    EXPECT_TRUE(manager.Delete("<memory>never")) << "nothing left of it is success";
    EXPECT_FALSE(manager.Exists("<memory>never"));
    EXPECT_EQ(Fetched("<memory>never"), "<none>");

    ASSERT_TRUE(StoreText("<memory>m", "", true));
    EXPECT_TRUE(manager.Exists("<memory>m"));
    EXPECT_EQ(Fetched("<memory>m"), "") << "an empty memory image is still an image";
    ASSERT_TRUE(StoreText("sub\\f.rsm", "file", true));
    EXPECT_TRUE(manager.Exists("sub\\f.rsm"));

    EXPECT_TRUE(manager.Delete("<memory>m"));
    EXPECT_TRUE(manager.Delete("sub\\f.rsm"));
    EXPECT_FALSE(manager.Exists("<memory>m"));
    EXPECT_FALSE(manager.Exists("sub\\f.rsm"));
}

TEST_F(ResumeManager, CopiesCompressAndExpandOnlyAcrossTheKinds)
{
    const std::string image(3000, 'r');
    ASSERT_TRUE(StoreText("<memory>a", image, true));

    ASSERT_TRUE(manager.Copy("a.rsm", "<memory>a"));
    // operator[] adds an empty entry for a missing name, so a copy that stored nothing here would
    // fail the size check.
    const std::vector<std::uint8_t>& file = saveData->files["a.rsm"];
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), std::string("GD\x01\x01", 4));
    EXPECT_LT(file.size(), image.size()) << "compressed on the way out";
    EXPECT_EQ(Fetched("a.rsm"), image);

    ASSERT_TRUE(manager.Copy("b.rsm", "a.rsm"));
    EXPECT_EQ(saveData->files["b.rsm"], file) << "file to file copies the bytes";

    ASSERT_TRUE(manager.Copy("<memory>b", "b.rsm"));
    EXPECT_EQ(Fetched("<memory>b"), image) << "expanded on the way in";
    ASSERT_TRUE(manager.Copy("<memory>c", "<memory>b"));
    EXPECT_EQ(Fetched("<memory>c"), image);

    // A missing source fails in both directions and must not leave an empty image or file behind
    // under the target name.
    EXPECT_FALSE(manager.Copy("<memory>d", "missing.rsm"));
    EXPECT_FALSE(manager.Exists("<memory>d"));
    EXPECT_FALSE(manager.Copy("d.rsm", "<memory>missing"));
    EXPECT_FALSE(saveData->files.contains("d.rsm"));
}

TEST_F(ResumeManager, FilesThatAreNotImagesAreNotFetched)
{
    saveData->files["plain.rsm"] = {'R', 'S', 'M', 0};
    EXPECT_EQ(Fetched("plain.rsm"), "<none>") << "no envelope";
    EXPECT_EQ(Fetched("plain.rsm", false), std::string("RSM", 4));
    // The empty image exists in memory and its copy succeeds, but once in a file it expands to
    // nothing, which Fetch answers as no image.
    ASSERT_TRUE(StoreText("<memory>e", "", true));
    ASSERT_TRUE(manager.Copy("empty.rsm", "<memory>e"));
    EXPECT_EQ(Fetched("empty.rsm"), "<none>") << "an empty expanded image";
}

TEST_F(ResumeManager, LentImagesReadAsFetchedOnes)
{
    ASSERT_TRUE(StoreText("<memory>m", "in memory", true));
    ASSERT_TRUE(StoreText("<memory>empty", "", true));
    ASSERT_TRUE(StoreText("f.rsm", "in a file", true));
    for (const char* name : {"<memory>m", "<memory>empty", "f.rsm", "<memory>none", "none.rsm"}) {
        CReadFile reader;
        const bool lent = manager.Lend(name, reader);
        const std::string fetched = Fetched(name);
        EXPECT_EQ(lent, fetched != "<none>") << name;
        if (lent) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.Buffer().Data()),
                                  static_cast<std::size_t>(reader.GetSize())),
                      fetched)
                << name;
        }
    }

    // A reader that borrowed takes copied bytes of its own afterwards and
    // leaves the lender's alone.
    CReadFile reader;
    ASSERT_TRUE(manager.Lend("<memory>m", reader));
    std::int32_t word = 0;
    // Reading one word moves the position to 4, so the 0 expected below shows that SetData
    // rewinds. The 100 new bytes are more than the 9 of "in memory", so writing them into the
    // borrowed bytes could not leave the stored image as it was.
    ASSERT_TRUE(reader.ReadInt32(word));
    const std::string longer(100, 'x');
    ASSERT_TRUE(reader.SetData(longer.data(), static_cast<int>(longer.size())));
    EXPECT_EQ(reader.GetPosition(), 0);
    EXPECT_EQ(reader.GetSize(), 100);
    EXPECT_EQ(Fetched("<memory>m"), "in memory");
}

} // namespace
