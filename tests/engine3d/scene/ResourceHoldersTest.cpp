/*
 * Checks when a texture holder counts as ready, how it lets go of a texture it replaces, and how a
 * list of holders is judged as a whole. A separate test covers the size and data pointer of a byte
 * record, empty and filled.
 */
#include "engine3d/core/ResourceFileData.h"
#include "engine3d/scene/TextureHolder.h"
#include "tests/engine3d/scene/SceneEngineFixture.h"

namespace scenetest {
namespace {

using ResourceHoldersTest = SceneEngineFixture;

TEST_F(ResourceHoldersTest, TexturesAreReadyOnlyOnceMade)
{
    sealengine::TextureHolder made;
    sealengine::TextureHolder refused;
    sealengine::TextureHolder empty;
    EXPECT_FALSE(empty.IsReady());

    auto* surface = new testsupport::CTestSurface(8, 8);
    ASSERT_TRUE(made.Create(surface, *m_scene));
    EXPECT_TRUE(made.IsReady());
    // Made again, the old texture goes.
    ITexture* first = made.GetTexture();
    // The extra reference keeps the old texture alive, so the new one cannot get the same address,
    // and the Release below returning 0 proves that the holder gave up its own.
    first->AddRef();
    ASSERT_TRUE(made.Create(surface, *m_scene));
    EXPECT_NE(made.GetTexture(), first);
    EXPECT_EQ(first->Release(), 0);
    surface->Release();

    // A picture the engine cannot take leaves a texture that is not ready.
    auto* nothing = new testsupport::CTestSurface(0, 0);
    EXPECT_FALSE(refused.Create(nothing, *m_scene));
    nothing->Release();
    EXPECT_NE(refused.GetTexture(), nullptr);
    EXPECT_FALSE(refused.IsReady());

    using sealengine::AreTexturesReady;
    EXPECT_TRUE(AreTexturesReady({}));
    // Null entries are passed over, but a holder without a texture fails the list.
    EXPECT_TRUE(AreTexturesReady({&made, nullptr, &made}));
    EXPECT_FALSE(AreTexturesReady({&made, &refused}));
    EXPECT_FALSE(AreTexturesReady({nullptr, &empty, &made}));
}

TEST(ResourceFileData, AnEmptyRecordHasNoBytes)
{
    sealengine::CResourceFileData data;
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(data.GetSize(), 0);
    data.Bytes() = {1, 2, 3};
    EXPECT_EQ(data.GetSize(), 3);
    EXPECT_EQ(data.GetData()[2], 3);
}

} // namespace
} // namespace scenetest
