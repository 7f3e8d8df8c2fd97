/*
 * Feeds effect texts to CParticleEffect::ReadText and checks its result, the messages shown, the
 * change count and the objects that come out. The first test is a table of UTF-8 texts that the
 * fixture converts to code page 932; the second passes raw bytes, since broken double-byte
 * characters cannot come from a conversion; the third drives CEffectTokenReader alone. The message
 * boxes are shared between cases, so each case takes its reports, which also clears them, before
 * the next one reads.
 */
#include "engine3d/particles/EffectTokenReader.h"
#include "tests/engine3d/particles/EffectFixture.h"

#include <functional>

namespace {

using effecttest::Sj;
using sealengine::CParticleEffect;
using sealengine::CParticleEffectObject;

// Gives these tests their own suite name while keeping the fixture's SetUp, which shows errors at
// once. Without that the reports would not arrive as one box each, in order.
class EffectTextReader : public effecttest::CEffectTest {};

// One object named "A" holding the given items.
std::string Object(const std::string& items)
{
    // The closing line end lets two results be joined into one text with two objects, both named
    // "A".
    return "オブジェクト \"A\" = {\n" + items + "\n}\n";
}

// The reports must match in full and in order, an empty list meaning that no box may appear. check
// is null where only the failure matters.
struct SReadCase {
    const char* what;
    std::string text;
    bool reads;
    std::vector<std::string> reports;
    std::function<void(const CParticleEffect&)> check;
};

const CParticleEffectObject& First(const CParticleEffect& effect)
{
    // EXPECT_NE does not stop the test, so a missing object is recorded as a failure and the
    // caller reads this default one instead of a null pointer. It is static because a reference to
    // it is returned.
    static const CParticleEffectObject none;
    const CParticleEffectObject* object = effect.GetObject(0);
    EXPECT_NE(object, nullptr);
    return object ? *object : none;
}

TEST_F(EffectTextReader, EdgeCases)
{
    // The message of the object level. It follows the more exact report when there is one and
    // stands alone when a value just fails to convert.
    const std::string failed = "オブジェクトの読み込みに失敗しました";
    const SReadCase cases[] = {
        {"nothing", "", true, {}, [](const CParticleEffect& e) {
             // An empty text is a valid effect. -1 marks a loop frame that was never given.
             EXPECT_EQ(e.GetObjectCount(), 0);
             EXPECT_EQ(e.GetLoopStartFrame(), -1);
             EXPECT_EQ(e.GetLoopEndFrame(), -1);
         }},
        {"only comments", "// a\r\n; b\r\n// c", true, {}, [](const CParticleEffect& e) {
             // A '//' comment may run to the end of the text. The next case shows that a ';'
             // comment needs its line end and otherwise gives a token error.
             EXPECT_EQ(e.GetObjectCount(), 0);
         }},
        {"';' on the last line", "ループ開始フレーム = 3\n; end", false, {"トークン取得エラー"}, nullptr},
        {"loop frames, the later one holds", "ループ開始フレーム = 3 ループ終了フレーム = 9 ループ開始フレーム = 4", true, {},
         [](const CParticleEffect& e) {
             EXPECT_EQ(e.GetLoopStartFrame(), 4);
             EXPECT_EQ(e.GetLoopEndFrame(), 9);
         }},
        {"a loop frame without its number", "ループ終了フレーム = x", false, {"ループ終了フレームの読み込みに失敗しました"},
         nullptr},
        {"a loop frame without '='", "ループ開始フレーム 3", false,
         {"トークン【 = 】がありません", "ループ開始フレームの読み込みに失敗しました"}, nullptr},
        {"an unknown top token", "Effect = 3", false, {"解析不能な先頭トークン【 Effect 】が現れました"}, nullptr},
        {"an unknown object token", Object("UID = 1 大きさ = 2"), false,
         {"解析不能なオブジェクトトークン【 大きさ 】が現れました", failed}, nullptr},
        {"an object without its end", "オブジェクト \"A\" = { UID = 1", false, {failed}, nullptr},
        {"ranges", Object("寿命 = 30 開始サイズ = 2, 0.5 終了サイズ = 2, 0.5 終了サイズ = 2"), true, {},
         [](const CParticleEffect& e) {
             // The second number of a range is optional and becomes 0. A repeated keyword replaces
             // the whole range: 終了サイズ first reads (2, 0.5), then (2, 0), and the old 0.5 does not
             // linger.
             EXPECT_EQ(First(e).life, sealengine::IntRange(30, 0));
             EXPECT_EQ(First(e).startSize, sealengine::FloatRange(2.0f, 0.5f));
             EXPECT_EQ(First(e).endSize, sealengine::FloatRange(2.0f, 0.0f));
         }},
        {"a flag of 256", Object("影の描画 = 256 表示フラグ = 0"), true, {}, [](const CParticleEffect& e) {
             // 256 has a zero low byte, so the flag must be tested as a whole int; cut down to a
             // byte it would read as false.
             EXPECT_TRUE(First(e).drawShadow);
             EXPECT_FALSE(First(e).visible);
         }},
        {"姿勢タイプ by number", Object("姿勢タイプ = 0"), true, {}, [](const CParticleEffect& e) {
             // Given as a number, this type is stored one higher: 0 becomes 1 and, in the next
             // case, 1 becomes 2.
             EXPECT_EQ(First(e).attitudeType, 1);
         }},
        {"姿勢タイプ 1 by number", Object("姿勢タイプ = 1"), true, {}, [](const CParticleEffect& e) {
             EXPECT_EQ(First(e).attitudeType, 2);
         }},
        {"an unknown 姿勢タイプ keeps the value", Object("姿勢タイプ = ターゲット 姿勢タイプ = 上向き UID = 4"), true,
         {"解釈不能な方向タイプ【 上向き 】です"}, [](const CParticleEffect& e) {
             // ターゲット sets 4, and the unknown word after it is reported but changes nothing.
             // Reading goes on, as the UID shows. 方向タイプ and ゴールタイプ are as lenient, while an
             // unknown word for the blend, kind, movement, spawn or interpolation types fails the
             // object.
             EXPECT_EQ(First(e).attitudeType, 4);
             EXPECT_EQ(First(e).uid, 4);
         }},
        {"an unknown 方向タイプ", Object("方向タイプ = 上"), true, {"解釈不能な方向タイプ【 上 】です"}, nullptr},
        {"an unknown ゴールタイプ", Object("ゴールタイプ = \"何か\""), true, {"解釈不能なゴールタイプ【 何か 】です"},
         nullptr},
        {"an unknown ブレンドタイプ", Object("ブレンドタイプ = 減算"), false,
         {"解釈不能なブレンドタイプ【 減算 】です", failed}, nullptr},
        {"an unknown 種類", Object("種類 = 雲"), false, {"解析不能な種類【 雲 】が現れました", failed}, nullptr},
        {"an unknown 移動タイプ", Object("移動タイプ = 円"), false, {"解析不能な移動タイプ【 円 】が現れました", failed},
         nullptr},
        {"an unknown 生成位置タイプ", Object("生成位置タイプ = 点"), false,
         {"解析不能な生成位置タイプ【 点 】が現れました", failed}, nullptr},
        {"an unknown 生成乱数タイプ", Object("生成乱数タイプ = 正規"), false,
         {"解析不能な生成乱数タイプ【 正規 】が現れました", failed}, nullptr},
        {"an unknown interpolation", Object("サイズリスト = { 0, 1, 三次 }"), false,
         {"解析不能な補間タイプ【 三次 】が現れました", failed}, nullptr},
        {"enumerations by word",
         Object("種類 = フォルダ 移動タイプ = ベジェ 生成位置タイプ = 円柱 生成乱数タイプ = 外部集中・強 "
                "ブレンドタイプ = スクリーンα乗算 方向タイプ = 生成方向 ゴールタイプ = エミッタ 姿勢タイプ = 移動＆飛行方向"),
         true, {}, [](const CParticleEffect& e) {
             // Some of these words contain ・, α or ＆, so the tokenizer has to take double-byte
             // symbols as part of an identifier.
             const CParticleEffectObject& o = First(e);
             EXPECT_EQ(o.kind, 6);
             EXPECT_EQ(o.moveType, 1);
             EXPECT_EQ(o.spawnPositionType, 4);
             EXPECT_EQ(o.spawnRandomType, 4);
             EXPECT_EQ(o.blendType, 4);
             EXPECT_EQ(o.directionType, 6);
             EXPECT_EQ(o.goalType, 1);
             EXPECT_EQ(o.attitudeType, 3);
         }},
        {"short position keys", Object("位置リスト = { 0, 1, 2, 3 }, { 5, 4, 5, 6, なし }, { 9, 1.5, 0, -2, 球面線形, 0.5, 45 }"),
         true, {}, [](const CParticleEffect& e) {
             const auto& keys = First(e).positionKeys;
             ASSERT_EQ(keys.size(), 3u);
             // A position key may stop after x, y, z: the interpolation is then 1 (線形) and the two
             // revolution values are 0. なし is 0 and 球面線形 is 2.
             EXPECT_EQ(keys[0], (sealengine::SPositionKey{0, 1, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f}));
             EXPECT_EQ(keys[1], (sealengine::SPositionKey{5, 0, 4.0f, 5.0f, 6.0f, 0.0f, 0.0f}));
             EXPECT_EQ(keys[2], (sealengine::SPositionKey{9, 2, 1.5f, 0.0f, -2.0f, 0.5f, 45.0f}));
         }},
        {"repeated 位置リスト and the older 位置", Object("位置リスト = { 0, 1, 0, 0 } 位置 = { 10, 2, 0, 0 } 位置リスト = { 5, 3, 0, 0 }"),
         true, {}, [](const CParticleEffect& e) {
             // Key lists append where single values replace, and 位置 feeds the same list. The keys
             // stay in text order, here frames 0, 10, 5, and are not sorted.
             const auto& keys = First(e).positionKeys;
             ASSERT_EQ(keys.size(), 3u);
             EXPECT_EQ(keys[0].x, 1.0f);
             EXPECT_EQ(keys[1].x, 2.0f);
             EXPECT_EQ(keys[2].x, 3.0f);
         }},
        {"float, rotation and colour keys",
         Object("サイズリスト = { 0, 2 }, { 4, 3, なし } 回転リスト = { 1, 10, 20, 30, 線形 } "
                "乗算カラーリスト = { 2, 0.5, 0.25, 1, 線形 } 加算カラーリスト = { 3, 1, 1, 1, なし } "
                "パーティクル乗算カラーリスト = { 0, 1, 1, 1, なし } パーティクル加算カラーリスト = { 0, 1, 1, 1, なし }"),
         true, {}, [](const CParticleEffect& e) {
             const CParticleEffectObject& o = First(e);
             ASSERT_EQ(o.sizeKeys.size(), 2u);
             EXPECT_EQ(o.sizeKeys[0], (sealengine::SFloatKey{0, 1, 2.0f}));
             EXPECT_EQ(o.sizeKeys[1], (sealengine::SFloatKey{4, 0, 3.0f}));
             ASSERT_EQ(o.rotationKeys.size(), 1u);
             EXPECT_EQ(o.rotationKeys[0], (sealengine::SRotationKey{1, 1, 10.0f, 20.0f, 30.0f}));
             ASSERT_EQ(o.multiplyColourKeys.size(), 1u);
             // The text gives three colour parts and the reader fills in the fourth: 1 for the
             // multiply lists and 0 for the add lists, which leaves alpha unchanged in either
             // case.
             EXPECT_EQ(o.multiplyColourKeys[0], (sealengine::SColorKey{2, 1, {0.5f, 0.25f, 1.0f, 1.0f}}));
             EXPECT_EQ(o.addColourKeys[0].value.w, 0.0f);
             EXPECT_EQ(o.particleMultiplyColourKeys[0].value.w, 1.0f);
             EXPECT_EQ(o.particleAddColourKeys[0].value.w, 0.0f);
         }},
        {"a rotation key needs its interpolation", Object("回転リスト = { 1, 10, 20, 30 }"), false,
         {"トークン【 , 】がありません", failed}, nullptr},
        {"strings, texture lists and names",
         Object("テクスチャ = \"fire.bmp\", \"smoke.bmp\" ポリゴン = rock モーション = \"walk\" 参照エミッタ = \"炎\""), true, {},
         [](const CParticleEffect& e) {
             const CParticleEffectObject& o = First(e);
             EXPECT_EQ(o.name, "A");
             // Of a list of textures only the first is kept; the rest must still be consumed for
             // the next keyword to be found.
             EXPECT_EQ(o.texture, "fire.bmp");
             EXPECT_EQ(o.polygon, "rock");
             EXPECT_EQ(o.motion, "walk");
             // Stored names stay in code page 932, so the expected text is converted before the
             // comparison.
             EXPECT_EQ(o.referenceEmitter, Sj("炎"));
         }},
        {"a quoted keyword takes only strings", Object("モーション = walk"), false, {failed}, nullptr},
        {"a name without quotes", "オブジェクト 火花 = { }", true, {}, [](const CParticleEffect& e) {
             EXPECT_EQ(First(e).name, Sj("火花"));
         }},
        {"curves and the direction", Object("移動曲線 = 0.1, 0.2, 0.3, 0.4 方向 = 0, -1, 0.5"), true, {},
         [](const CParticleEffect& e) {
             EXPECT_EQ(First(e).moveCurveControls.w, 0.4f);
             EXPECT_EQ(First(e).direction.y, -1.0f);
             EXPECT_EQ(First(e).direction.z, 0.5f);
         }},
        {"frame references", Object("フレーム参照 = ターゲット[3]") + Object("フレーム参照 = エフェクト"), true, {},
         [](const CParticleEffect& e) {
             // The index in brackets goes to a field of its own: ターゲット[3] gives reference 1 with
             // target 3, and エフェクト gives 0.
             EXPECT_EQ(First(e).frameReference, 1);
             EXPECT_EQ(First(e).frameReferenceTarget, 3);
             EXPECT_EQ(e.GetObject(1)->frameReference, 0);
         }},
        {"a bad frame reference", Object("フレーム参照 = 親"), false, {failed}, nullptr},
        {"damage lists, empty included", Object("ダメージ = 5, -6, 7") + Object("ダメージ =\n UID = 2"), true, {},
         [](const CParticleEffect& e) {
             // The list may have any length, even none. After an empty one the reader has already
             // met UID, so it must give that token back for the second object to get its uid of 2.
             EXPECT_EQ(First(e).damage, (std::vector<std::int32_t>{5, -6, 7}));
             EXPECT_TRUE(e.GetObject(1)->damage.empty());
             EXPECT_EQ(e.GetObject(1)->uid, 2);
         }},
        {"legacy keywords",
         Object("子フレーム = 25 アルファフェードイン時間 = 500 アルファフェードアウト時間 = 250 テクスチャアニメ時間 = 100 "
                "Ｙ軸自転角度 = 10, 20 Ｘ軸公転角度 = 1, 2 Ｚ軸公転距離 = 3, 4 アップベクトルタイプ = 1 停止フレーム = 2 "
                "子移動方向タイプ = 3 カーブＸ距離 = 1.5 子傾き = 2 子傾き２ = 3"),
         true, {}, [](const CParticleEffect& e) {
             const CParticleEffectObject& o = First(e);
             // The older keywords land in today's fields: 子フレーム becomes the life, with 0 as its
             // second number.
             EXPECT_EQ(o.life, sealengine::IntRange(25, 0));
             // The older times are scaled by 0.001, so 500 becomes 0.5. The product is spelled out
             // in float because EXPECT_EQ wants the same rounding, bit for bit.
             EXPECT_EQ(o.alphaFadeIn.value, 500.0f * 0.001f);
             EXPECT_EQ(o.alphaFadeOut.value, 250.0f * 0.001f);
             EXPECT_EQ(o.textureAnimationFrame, 100.0f * 0.001f);
             // The pair is a start and an end here, so it is split over two fields and does not
             // form one range.
             EXPECT_EQ(o.startRotationY.value, 10.0f);
             EXPECT_EQ(o.endRotationY.value, 20.0f);
         }},
        {"UIDs 5, 5, 2", Object("UID = 5") + Object("UID = 5") + Object("UID = 2"), true, {},
         [](const CParticleEffect& e) {
             // A UID already taken moves to a free one: the second 5 becomes 6. The 2 is free and
             // stays, though it is lower than those before it.
             EXPECT_EQ(e.GetObject(0)->uid, 5);
             EXPECT_EQ(e.GetObject(1)->uid, 6);
             EXPECT_EQ(e.GetObject(2)->uid, 2);
         }},
        {"numbers: '-', '.' forms and the int limits",
         Object("UID = 2147483647 乱数の種 = -2147483648 質量 = -.5 空気抵抗係数 = 5. 生成距離 = 1234567.0"), true, {},
         [](const CParticleEffect& e) {
             EXPECT_EQ(First(e).uid, 2147483647);
             // 2147483648 does not fit an int and the minus applies after the literal, so the
             // lowest int is written as a difference.
             EXPECT_EQ(First(e).randomSeed, -2147483647 - 1);
             EXPECT_EQ(First(e).mass, -0.5f);
             EXPECT_EQ(First(e).airResistance, 5.0f);
             EXPECT_EQ(First(e).spawnDistance, 1234567.0f);
         }},
        {"an int past the limit does not convert", Object("UID = 2147483648"), false, {failed}, nullptr},
        {"a lone '-' does not convert", Object("UID = -"), false, {failed}, nullptr},
        {"a float too large does not convert",
         Object("質量 = " + std::string(50, '9') + ".0"), false, {failed}, nullptr},
    };
    for (const SReadCase& c : cases) {
        // A new effect for each case, so no objects, loop frames or used UIDs carry over.
        CParticleEffect effect("e", "e.3de");
        const int before = effect.GetChangeCount();
        EXPECT_EQ(Read(effect, c.text), c.reads) << c.what;
        EXPECT_EQ(TakeReports(), c.reports) << c.what;
        // A successful read counts as exactly one change, however many objects it brings, and a
        // failed one as none.
        EXPECT_EQ(effect.GetChangeCount(), before + (c.reads ? 1 : 0)) << c.what;
        if (c.check)
            c.check(effect);
    }
}

// Bytes the reader must stop at without looking past the text.
TEST_F(EffectTextReader, LeadBytesAndLongTokensAtTheEdges)
{
    // Holds code page 932 bytes as they are. name comes last with a default, so cases that expect
    // no object can leave it out.
    struct SCase {
        const char* what;
        std::string bytes;
        bool reads;
        std::vector<std::string> reports;
        std::string name = {};
    };
    const std::string object = Sj("オブジェクト");
    // Despite its name this is the longest token that still fits, 12,287 bytes; the cases add one
    // more 'a' to go over.
    const std::string tooLong(sealengine::CEffectTokenReader::kTokenBufferSize - 1, 'a');
    // In code page 932 a lead byte takes the next byte with it, whatever that is. It can thus
    // swallow a closing quote, so the string never ends, or a line end, so UID stays inside the
    // comment and the text still reads. A lead byte at the very end has no partner, and the
    // message shows it as the replacement character EF BF BD.
    const SCase cases[] = {
        {"an identifier ending in a lead byte", "abc\x81", false, {"解析不能な先頭トークン【 abc\xEF\xBF\xBD 】が現れました"}},
        {"a string ending in a lead byte", object + " \"ab\x81", false, {"オブジェクトの読み込みに失敗しました"}},
        {"a lead byte hiding the closing quote", object + " \"ab\x81\"", false, {"オブジェクトの読み込みに失敗しました"}},
        {"a ';' comment ending in a lead byte", "; x\x81", false, {"トークン取得エラー"}},
        {"a '//' comment ending in a lead byte", "// x\x81", true, {}},
        {"a lead byte skips a line end in a comment", "// x\x81\nUID", true, {}},
        {"a name of 12,287 bytes", object + " \"" + tooLong + "\" = { }", true, {}, tooLong},
        {"a name of 12,288 bytes", object + " \"" + tooLong + "a\" = { }", false, {"オブジェクトの読み込みに失敗しました"}},
        {"a keyword of 12,288 bytes", tooLong + "a", false, {"トークン取得エラー"}},
        {"a name with 0xF0 and 0xFC lead bytes", object + " \xF0\x40\xFC\xFCz9 = { }", true, {}, "\xF0\x40\xFC\xFCz9"},
        {"half-width katakana", "\xB1", false, {"トークン取得エラー"}},
        {"0x80", "\x80", false, {"トークン取得エラー"}},
        {"0xFD", "\xFD", false, {"トークン取得エラー"}},
        {"'_' is no letter", "_", false, {"トークン取得エラー"}},
    };
    for (const SCase& c : cases) {
        CParticleEffect effect("e", "e.3de");
        const bool read = effect.ReadText(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(read, c.reads) << c.what;
        EXPECT_EQ(TakeReports(), c.reports) << c.what;
        if (!c.name.empty()) {
            // Stops the test before GetObject(0) is dereferenced if no object was read.
            ASSERT_EQ(effect.GetObjectCount(), 1) << c.what;
            EXPECT_EQ(effect.GetObject(0)->name, c.name) << c.what;
        }
    }
}

TEST_F(EffectTextReader, TokenTypes)
{
    // The stray point after -0.25 is deliberate: this reader stops there with an error, and the
    // tokens behind it are read by a second reader below.
    const std::string text = Sj("生成距離1 ParentFolderUID -12 3.5 -0.25. \"a b\" , = { } [ ] ( ) * + / 8-");
    sealengine::CEffectTokenReader reader(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    using T = sealengine::EEffectToken;
    const std::vector<std::pair<std::string, T>> expected = {
        {Sj("生成距離1"), T::Identifier}, {"ParentFolderUID", T::Identifier}, {"-12", T::Integer},
        {"3.5", T::Decimal}, {"-0.25", T::Decimal}};
    std::string token;
    T type;
    for (const auto& [want, wantType] : expected) {
        ASSERT_TRUE(reader.ReadToken(token, type));
        EXPECT_EQ(token, want);
        EXPECT_EQ(type, wantType);
    }
    // The second point ends the number and is no token.
    EXPECT_FALSE(reader.ReadToken(token, type));
    // ReadToken returns false both for an error and at the end of the text; only the type tells
    // them apart.
    EXPECT_EQ(type, T::Error);

    const std::string rest = "\"a b\" , = { } [ ] ( ) * + / 8-";
    sealengine::CEffectTokenReader tail(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
    ASSERT_TRUE(tail.ReadToken(token, type));
    // The quotes are dropped from the token, so only the type shows that it was a string.
    EXPECT_EQ(token, "a b");
    EXPECT_EQ(type, T::String);
    for (const char* punctuation : {",", "=", "{", "}", "[", "]", "(", ")", "*", "+", "/"}) {
        ASSERT_TRUE(tail.ReadToken(token, type));
        EXPECT_EQ(token, punctuation);
        EXPECT_EQ(type, T::Punctuation);
    }
    // A match that fails rewinds to where the read began.
    EXPECT_FALSE(tail.MatchToken("9"));
    // Succeeds only because the failed match for "9" put the 8 back. The '-' after it does not
    // join the number and is matched as a token of its own.
    EXPECT_TRUE(tail.MatchToken("8"));
    EXPECT_TRUE(tail.MatchToken("-"));
    EXPECT_FALSE(tail.ReadToken(token, type));
    EXPECT_EQ(type, T::End);
}

} // namespace
