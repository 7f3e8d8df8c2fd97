/*
 * Checks the text form of a particle effect in both directions, with effects built in memory. One
 * test compares the written bytes with a complete expected text, one reads the written bytes into
 * a second effect and compares the fields, and one changes single fields to values that the writer
 * has to refuse. Write, from the base fixture, returns the text as a byte string, and ReadText
 * takes those bytes as a pointer and a size. The expected text passes through Sj before it is
 * compared, so literals in this source are not compared in their own encoding.
 */
#include "tests/engine3d/particles/EffectFixture.h"

#include <cmath>
#include <limits>

namespace {

using effecttest::Sj;
using sealengine::CParticleEffect;
using sealengine::CParticleEffectObject;

// Shares the one object that the layout and round trip tests start from. MakeSpark returns void
// and fills an effect passed by reference because ASSERT_TRUE can stand only in a function
// returning void. A failed assertion there leaves the helper, not the calling test.
class EffectTextWriter : public effecttest::CEffectTest {
protected:
    // Loop frames 0 and 60 and one spark with a path, sizes, a rotation and
    // a colour; everything else as a new object has it.
    static void MakeSpark(CParticleEffect& effect)
    {
        effect.SetLoopStartFrame(0);
        effect.SetLoopEndFrame(60);
        // The object has to be inserted before GetObject(0) can give something to fill in.
        ASSERT_TRUE(effect.InsertNewObject(0));
        CParticleEffectObject& o = *effect.GetObject(0);
        o.uid = 3;
        o.name = "Spark";
        o.spawnPositionType = 1;
        o.spawnDistance = 1.5f;
        // The interpolation is the second member of a key, but in the text it follows the three
        // coordinates: the key at frame 30 becomes "30, 1.0, 2.5, -3.0, なし, 0.5, 90.0". Here 0 is
        // written as なし and 1 as 線形.
        o.positionKeys = {{0, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {30, 0, 1.0f, 2.5f, -3.0f, 0.5f, 90.0f}};
        o.sizeKeys = {{0, 1, 1.0f}, {30, 0, 2.0f}};
        // Interpolation 2 is written as 球面線形, the third of the words for keys.
        o.rotationKeys = {{0, 2, 0.0f, 45.0f, 0.0f}};
        // The fourth component, 0.75, does not reach the text, so it must not be expected back
        // after reading.
        o.multiplyColourKeys = {{0, 1, {1.0f, 0.5f, 0.25f, 0.75f}}};
        o.texture = "spark.bmp";
        o.life = {30, 10};
        o.speed = {2.0f, 0.5f};
        o.goalType = 1;
        // These two fields share one entry in the text: reference 1 with target 2 is written as
        // ターゲット[2].
        o.frameReference = 1;
        o.frameReferenceTarget = 2;
        o.damage = {7};
    }
};

// Lines joined by "\r\n", each line ended by one.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    // An empty string in the list becomes a bare line end, which is how the expected layout spells
    // its blank lines.
    for (const std::string& line : lines)
        text += line + "\r\n";
    return Sj(text);
}

// Pins the order of the entries, the tabs, the blank lines and the six decimals. Defaults are
// written out too, such as 1.000000 for the sizes, while empty key lists such as the alpha keys
// have no entry. Some entries, the quoted strings among them, are not followed by a blank line, so
// a new field needs its exact place and spacing added here.
TEST_F(EffectTextWriter, WritesTheFixedLayout)
{
    // Neither the name nor the path given here appears in the expected text.
    CParticleEffect effect("e", "e.3de");
    MakeSpark(effect);
    const std::string golden = Lines({
        "\tループ開始フレーム = 0", "",
        "\tループ終了フレーム = 60", "",
        "オブジェクト \"Spark\" = {",
        "\tUID = 3", "",
        "\t種類 =", "\t\tビルボード", "",
        "\t移動タイプ =", "\t\t直線", "",
        "\t生成位置タイプ =", "\t\t球", "",
        "\t生成距離 = 1.500000", "",
        "\t生成距離1 = 0.000000", "",
        "\t生成距離2 = 0.000000", "",
        "\t生成乱数タイプ =", "\t\t一様分布", "",
        "\t位置リスト =",
        "\t\t{ 0, 0.000000, 0.000000, 0.000000, 線形, 0.000000, 0.000000 },",
        "\t\t{ 30, 1.000000, 2.500000, -3.000000, なし, 0.500000, 90.000000 }", "",
        "\tサイズリスト =",
        "\t\t{ 0, 1.000000, 線形 },",
        "\t\t{ 30, 2.000000, なし }", "",
        "\t回転リスト =",
        "\t\t{ 0, 0.000000, 45.000000, 0.000000, 球面線形 }", "",
        "\t乗算カラーリスト =",
        "\t\t{ 0, 1.000000, 0.500000, 0.250000, 線形 }", "",
        "\t開始サイズ = 1.000000, 0.000000", "",
        "\t終了サイズ = 1.000000, 0.000000", "",
        "\t開始Ｘサイズ = 1.000000, 0.000000", "",
        "\t終了Ｘサイズ = 1.000000, 0.000000", "",
        "\t開始Ｙサイズ = 1.000000, 0.000000", "",
        "\t終了Ｙサイズ = 1.000000, 0.000000", "",
        "\t開始Ｚサイズ = 1.000000, 0.000000", "",
        "\t終了Ｚサイズ = 1.000000, 0.000000", "",
        "\tオフセットＸ = 0.000000, 0.000000", "",
        "\tオフセットＹ = 0.000000, 0.000000", "",
        "\tオフセットＺ = 0.000000, 0.000000", "",
        "\t終了サイズ有効 = 1", "",
        "\t終了Ｘサイズ有効 = 1", "",
        "\t終了Ｙサイズ有効 = 1", "",
        "\t終了Ｚサイズ有効 = 1", "",
        "\tテクスチャ = \"spark.bmp\"",
        "\tブレンドタイプ =", "\t\t加算", "",
        "\t影の描画 = 0", "",
        "\t影の生成 = 0", "",
        "\tテクスチャアニメフレーム = 1.000000", "",
        "\tポリゴン = \"\"",
        "\tモーション = \"\"",
        "\t参照ボーン = \"\"",
        "\t参照エミッタ = \"\"",
        "\tフレーム参照 =", "\t\tターゲット[2]", "",
        "\t個数 = 1", "",
        "\tアルファフェードインフレーム = 0.000000, 0.000000", "",
        "\tアルファフェードアウトフレーム = 0.000000, 0.000000", "",
        "\t寿命 = 30, 10", "",
        "\t速度 = 2.000000, 0.500000", "",
        "\t加速度 = 0.000000, 0.000000", "",
        "\t移動距離 = 0.000000, 0.000000", "",
        "\t移動カーブ = 1.000000, 0.000000", "",
        "\t移動曲線 = 0.000000, 0.000000, 0.000000, 0.000000", "",
        "\t自由落下 = 0", "",
        "\t質量 = 0.000000", "",
        "\t空気抵抗係数 = 0.000000", "",
        "\t開始Ｘ回転角度 = 0.000000, 0.000000", "",
        "\t終了Ｘ回転角度 = 0.000000, 0.000000", "",
        "\t開始Ｙ回転角度 = 0.000000, 0.000000", "",
        "\t終了Ｙ回転角度 = 0.000000, 0.000000", "",
        "\t開始Ｚ回転角度 = 0.000000, 0.000000", "",
        "\t終了Ｚ回転角度 = 0.000000, 0.000000", "",
        "\t終了Ｘ回転有効 = 1", "",
        "\t終了Ｙ回転有効 = 1", "",
        "\t終了Ｚ回転有効 = 1", "",
        "\tＸ回転曲線 = 0.000000, 0.000000, 0.000000, 0.000000", "",
        "\tＹ回転曲線 = 0.000000, 0.000000, 0.000000, 0.000000", "",
        "\tＺ回転曲線 = 0.000000, 0.000000, 0.000000, 0.000000", "",
        "\tゴールタイプ = \"エミッタ\"",
        "\tゴールエミッタ名 = \"\"",
        "\tゴール影響率 = 1.000000", "",
        "\t姿勢タイプ =", "\t\tカメラ",
        "\tターゲット名 = \"\"",
        "\tエミッタ連動タイプ =", "\t\t0",
        "\t方向タイプ =", "\t\tランダム",
        "\t方向 =", "\t\t0.000000, 0.000000, 0.000000",
        "\t方向角度 = 0.000000", "",
        "\t方向角度Ｚスケール = 1.000000", "",
        "\tダメージ =", "\t\t7",
        "\tソフトフォグエッジ = 1", "",
        "\tループコピー数 = 0", "",
        "\t生成後インスタンス独立 = 0", "",
        "\t乱数の種 = 0", "",
        "\t表示フラグ = 1", "",
        "\tParentFolderUID = -1", "",
        "}", "",
    });
    const std::string written = Write(effect);
    // A non-fatal check, so that the block below still runs and shows where the texts part.
    EXPECT_EQ(written, golden);
    if (written != golden) {
        // The first line that differs, readable.
        const std::string a = effecttest::Utf8(written);
        const std::string b = effecttest::Utf8(golden);
        // Counts the bytes the two texts share. If one text is the beginning of the other, i stops
        // at the shorter length, which substr still accepts as a start.
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        // Shows up to 40 bytes before the difference and 80 in all: for i = 100 that is bytes 60
        // to 139, for i = 10 it starts at 0. The cut counts bytes, so it may split a character at
        // either end.
        ADD_FAILURE() << "differs at: [" << a.substr(i > 40 ? i - 40 : 0, 80) << "] vs [" << b.substr(i > 40 ? i - 40 : 0, 80)
                      << "]";
    }
}

// Covers both what survives a round trip exactly and what is lost on purpose: digits past the
// sixth decimal and the alpha of colour keys. Writing the effect that was read must then give
// identical bytes, so nothing may drift on repeated saving.
TEST_F(EffectTextWriter, ReadsBackWhatItWrote)
{
    CParticleEffect effect("e", "e.3de");
    MakeSpark(effect);
    // Seven decimals, one more than the text keeps: it is written as 0.123457 and expected back as
    // that float.
    effect.GetObject(0)->mass = 0.1234567f;
    effect.GetObject(0)->damage.clear();
    effect.GetObject(0)->addColourKeys = {{5, 0, {0.1f, 0.2f, 0.3f, 0.9f}}};
    ASSERT_TRUE(effect.InsertNewObject(1));
    // Taken after the last insertion, so the reference does not depend on whether inserting moves
    // the objects.
    const CParticleEffectObject& o = *effect.GetObject(0);
    const std::string written = Write(effect);

    CParticleEffect back("e", "e.3de");
    ASSERT_TRUE(back.ReadText(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
    // Reading has to succeed without leaving any report behind, not merely return true.
    EXPECT_TRUE(TakeReports().empty());
    ASSERT_EQ(back.GetObjectCount(), 2);
    EXPECT_EQ(back.GetLoopStartFrame(), 0);
    EXPECT_EQ(back.GetLoopEndFrame(), 60);
    const CParticleEffectObject& r = *back.GetObject(0);
    // Six decimals, and colour keys without their alpha.
    EXPECT_EQ(r.mass, 0.123457f);
    // The alpha was 0.75. Lost in the text, it comes back as 1, which changes nothing in a
    // product. The add colour below gets 0, which changes nothing in a sum.
    EXPECT_EQ(r.multiplyColourKeys[0].value.w, 1.0f);
    EXPECT_EQ(r.addColourKeys[0].value.w, 0.0f);
    // Exact equality holds because 0.100000 parses to the same float as 0.1f.
    EXPECT_EQ(r.addColourKeys[0].value.x, 0.1f);
    // An empty damage list reads back empty.
    EXPECT_TRUE(r.damage.empty());
    EXPECT_EQ(r.name, o.name);
    // The key values have few enough decimals to pass through the text unchanged, so whole lists
    // can be compared exactly.
    EXPECT_EQ(r.positionKeys, o.positionKeys);
    EXPECT_EQ(r.sizeKeys, o.sizeKeys);
    EXPECT_EQ(r.rotationKeys, o.rotationKeys);
    EXPECT_EQ(r.life, o.life);
    EXPECT_EQ(r.speed, o.speed);
    EXPECT_EQ(r.goalType, o.goalType);
    EXPECT_EQ(r.frameReference, 1);
    EXPECT_EQ(r.frameReferenceTarget, 2);
    EXPECT_EQ(r.texture, o.texture);
    // A new object's empty path comes back as one key at frame 0.
    const CParticleEffectObject& n = *back.GetObject(1);
    // Fatal, because the next check indexes the list. The other key lists of the new object stay
    // empty.
    ASSERT_EQ(n.positionKeys.size(), 1u);
    EXPECT_EQ(n.positionKeys[0], (sealengine::SPositionKey{0, 1}));
    EXPECT_TRUE(n.sizeKeys.empty());
    EXPECT_TRUE(n.rotationKeys.empty());
    EXPECT_TRUE(n.alphaKeys.empty());
    EXPECT_TRUE(n.multiplyColourKeys.empty());
    EXPECT_EQ(n.name, "Object002");
    // And it writes the same bytes again.
    EXPECT_EQ(Write(back), written);
}

// WriteText must return false for values that its text cannot carry, and must then leave the
// caller's buffer as it was.
TEST_F(EffectTextWriter, RefusesWhatCouldNotBeReadBack)
{
    // The label for failure messages, and the change that makes an otherwise default object
    // unwritable.
    struct SCase {
        const char* what;
        std::function<void(CParticleEffectObject&)> spoil;
    };
    // Enumerations are pushed outside their word lists. A quote in a string would end it early,
    // and a lead byte at the end would take the closing quote as its second half.
    const SCase cases[] = {
        {"a kind outside its list", [](CParticleEffectObject& o) { o.kind = 7; }},
        {"a move type outside its list", [](CParticleEffectObject& o) { o.moveType = -1; }},
        {"a spawn position type", [](CParticleEffectObject& o) { o.spawnPositionType = 5; }},
        {"a spawn random type", [](CParticleEffectObject& o) { o.spawnRandomType = 5; }},
        {"a blend type", [](CParticleEffectObject& o) { o.blendType = 5; }},
        {"a direction type", [](CParticleEffectObject& o) { o.directionType = 7; }},
        {"a goal type", [](CParticleEffectObject& o) { o.goalType = 2; }},
        {"an attitude type", [](CParticleEffectObject& o) { o.attitudeType = 8; }},
        {"a key's interpolation", [](CParticleEffectObject& o) { o.sizeKeys = {{0, 3, 1.0f}}; }},
        {"a frame reference", [](CParticleEffectObject& o) { o.frameReference = 2; }},
        {"a name with a double quote", [](CParticleEffectObject& o) { o.name = "a\"b"; }},
        {"a name ending in a lead byte", [](CParticleEffectObject& o) { o.name = "ab\x81"; }},
        {"a texture with a double quote", [](CParticleEffectObject& o) { o.texture = "\"x"; }},
        {"a target name too long for the reader", [](CParticleEffectObject& o) { o.targetName.assign(12288, 'a'); }},
        {"a float that is not finite", [](CParticleEffectObject& o) { o.mass = std::numeric_limits<float>::infinity(); }},
        {"a NaN in a key", [](CParticleEffectObject& o) { o.positionKeys = {{0, 1, std::nanf("")}}; }},
    };
    for (const SCase& c : cases) {
        CParticleEffect effect("e", "e.3de");
        ASSERT_TRUE(effect.InsertNewObject(0));
        // The object to be spoiled comes second, after a good one, so the refusal arises when part
        // of the effect could already have been written.
        ASSERT_TRUE(effect.InsertNewObject(1));
        c.spoil(*effect.GetObject(1));
        // Known content, so that a cleared or partly filled buffer shows up after the refusal.
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_FALSE(effect.WriteText(out)) << c.what;
        EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3})) << c.what;
    }
    // A trail byte that is a quote travels with its lead byte.
    CParticleEffect effect("e", "e.3de");
    ASSERT_TRUE(effect.InsertNewObject(0));
    // The byte 0x81 is a lead byte, so the quote after it counts as its second half and does not
    // close the string. The name must be accepted and come back with its three bytes intact.
    effect.GetObject(0)->name = "\x81\"x";
    const std::string written = Write(effect);
    CParticleEffect back("e", "e.3de");
    ASSERT_TRUE(back.ReadText(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
    EXPECT_EQ(back.GetObject(0)->name, "\x81\"x");
}

} // namespace
