#pragma once

// The keys of a polygon model's definition node, code page 932.
namespace sealengine::keys {

// "オフセット位置"
inline constexpr const char kOffset[] =
    "\x83I\x83t\x83Z\x83" "b\x83g\x88\xCA\x92u";
// "スケール"
inline constexpr const char kScale[] =
    "\x83X\x83P\x81[\x83\x8B";
// "影ボーン半径"
inline constexpr const char kShadowBoneRadius[] =
    "\x89" "e\x83{\x81[\x83\x93\x94\xBC\x8C" "a";
// "メッシュ追加データ"
inline constexpr const char kMeshSettings[] =
    "\x83\x81\x83" "b\x83V\x83\x85\x92\xC7\x89\xC1\x83" "f\x81[\x83^";
// "モーション"
inline constexpr const char kMotions[] =
    "\x83\x82\x81[\x83V\x83\x87\x83\x93";
// "部分指定"
inline constexpr const char kPartialMatch[] =
    "\x95\x94\x95\xAA\x8Ew\x92\xE8";
// "シャドウ描画"
inline constexpr const char kShadowDraw[] =
    "\x83V\x83\x83\x83h\x83" "E\x95`\x89\xE6";
// "Ｚバッファ書き込み"
inline constexpr const char kZWrite[] =
    "\x82y\x83o\x83" "b\x83t\x83@\x8F\x91\x82\xAB\x8D\x9E\x82\xDD";
// "ＵＶ座標スクロール"
inline constexpr const char kUVScroll[] =
    "\x82t\x82u\x8D\xC0\x95W\x83X\x83N\x83\x8D\x81[\x83\x8B";
// "スペキュラ色"
inline constexpr const char kSpecularColour[] =
    "\x83X\x83y\x83L\x83\x85\x83\x89\x90" "F";
// "スペキュラ強度"
inline constexpr const char kSpecularStrength[] =
    "\x83X\x83y\x83L\x83\x85\x83\x89\x8B\xAD\x93x";
// "パララクススケール"
inline constexpr const char kParallaxScale[] =
    "\x83p\x83\x89\x83\x89\x83N\x83X\x83X\x83P\x81[\x83\x8B";
// "レリーフスケール"
inline constexpr const char kReliefScale[] =
    "\x83\x8C\x83\x8A\x81[\x83t\x83X\x83P\x81[\x83\x8B";
// "高さ当たり判定"
inline constexpr const char kHeightCollision[] =
    "\x8D\x82\x82\xB3\x93\x96\x82\xBD\x82\xE8\x94\xBB\x92\xE8";
// "ブレンドモード"
inline constexpr const char kBlendMode[] =
    "\x83u\x83\x8C\x83\x93\x83h\x83\x82\x81[\x83h";
// "加算合成"
inline constexpr const char kAdditive[] =
    "\x89\xC1\x8EZ\x8D\x87\x90\xAC";
// "メッシュ統合許可"
inline constexpr const char kCombineAllowed[] =
    "\x83\x81\x83" "b\x83V\x83\x85\x93\x9D\x8D\x87\x8B\x96\x89\xC2";
// "スカイドーム描画"
inline constexpr const char kSkyDome[] =
    "\x83X\x83J\x83" "C\x83h\x81[\x83\x80\x95`\x89\xE6";
// "アルファブレンディング"
inline constexpr const char kAlphaBlending[] =
    "\x83" "A\x83\x8B\x83t\x83@\x83u\x83\x8C\x83\x93\x83" "f\x83" "B\x83\x93\x83O";
// "ライティング"
inline constexpr const char kLighting[] =
    "\x83\x89\x83" "C\x83" "e\x83" "B\x83\x93\x83O";
// "シャドウ生成"
inline constexpr const char kMakeShadow[] =
    "\x83V\x83\x83\x83h\x83" "E\x90\xB6\x90\xAC";
// "環境マッピング"
inline constexpr const char kEnvironmentMapping[] =
    "\x8A\xC2\x8B\xAB\x83}\x83" "b\x83s\x83\x93\x83O";
// "両面レンダリング"
inline constexpr const char kDoubleSided[] =
    "\x97\xBC\x96\xCA\x83\x8C\x83\x93\x83_\x83\x8A\x83\x93\x83O";
// "スプライト抜き"
inline constexpr const char kSprite[] =
    "\x83X\x83v\x83\x89\x83" "C\x83g\x94\xB2\x82\xAB";
// "モーション名"
inline constexpr const char kMotionName[] =
    "\x83\x82\x81[\x83V\x83\x87\x83\x93\x96\xBC";
// "フレーム"
inline constexpr const char kFrame[] =
    "\x83t\x83\x8C\x81[\x83\x80";
// "ループフレーム"
inline constexpr const char kLoopFrame[] =
    "\x83\x8B\x81[\x83v\x83t\x83\x8C\x81[\x83\x80";

} // namespace sealengine::keys
