#pragma once

// The Flat's own texts, code page 932.
namespace partsengine::texts {

// "ルートサウンドレイヤ"
inline constexpr const char kRootSoundLayer[] = "\x83\x8B\x81[\x83g\x83T\x83" "E\x83\x93\x83h\x83\x8C\x83" "C\x83\x84";
// "FPS\n > %d\n\n"
inline constexpr const char kInfoFps[] = "FPS\n > %d\n\n";
// "ビューサイズ (px)\n > [%d, %d]\n\n"
inline constexpr const char kInfoViewSize[] = "\x83r\x83\x85\x81[\x83T\x83" "C\x83Y (px)\n > [%d, %d]\n\n";
// "カメラからの距離 (m)\n > %f\n\n"
inline constexpr const char kInfoCameraDistance[] = "\x83J\x83\x81\x83\x89\x82\xA9\x82\xE7\x82\xCC\x8B\x97\x97\xA3 (m)\n > %f\n\n";
// "１ｍのピクセル数\n > %f\n\n"
inline constexpr const char kInfoPixelsPerMetre[] = "\x82P\x82\x8D\x82\xCC\x83s\x83N\x83Z\x83\x8B\x90\x94\n > %f\n\n";
// "パーツとしてのサイズ (px)\n > [%d, %d]\n\n"
inline constexpr const char kInfoPartSize[] = "\x83p\x81[\x83" "c\x82\xC6\x82\xB5\x82\xC4\x82\xCC\x83T\x83" "C\x83Y (px)\n > [%d, %d]\n\n";
// "終了フレーム\n > %d\n\n"
inline constexpr const char kInfoEndFrame[] = "\x8FI\x97\xB9\x83t\x83\x8C\x81[\x83\x80\n > %d\n\n";
// "サウンド数\n > %d\n\n"
inline constexpr const char kInfoSoundCount[] = "\x83T\x83" "E\x83\x93\x83h\x90\x94\n > %d\n\n";
// "テクスチャ数\n > %d枚 %f kb\n\n"
inline constexpr const char kInfoTextureCount[] = "\x83" "e\x83N\x83X\x83`\x83\x83\x90\x94\n > %d\x96\x87 %f kb\n\n";
// " >> %s [%d x %d]\n >> αマップ%s ミップマップ%s\n >> %f kb\n\n"
inline constexpr const char kInfoTexture[] = " >> %s [%d x %d]\n >> \x83\xBF\x83}\x83" "b\x83v%s \x83~\x83" "b\x83v\x83}\x83" "b\x83v%s\n >> %f kb\n\n";
// "あり"
inline constexpr const char kInfoYes[] = "\x82\xA0\x82\xE8";
// "なし"
inline constexpr const char kInfoNo[] = "\x82\xC8\x82\xB5";

// The EX keys of a Flat sprite's replacements.
// "ＣＧ名ペアリスト"
inline constexpr const char kKeyCGPairList[] = "\x82\x62\x82\x66\x96\xBC\x83\x79\x83\x41\x83\x8A\x83\x58\x83\x67";
// "サウンド名ペアリスト"
inline constexpr const char kKeySoundPairList[] =
    "\x83\x54\x83\x45\x83\x93\x83\x68\x96\xBC\x83\x79\x83\x41\x83\x8A\x83\x58\x83\x67";
// "*\tペア%d = [\"%s\", \"%s\"]", the strings already quoted
inline constexpr const char kPairLine[] = "*\t\x83\x79\x83\x41%d = [%s, %s]";
inline constexpr const char kKeyPlaySpeed[] = "FPS";

// The EX keys of a Flat sprite.
// "フラット名"
inline constexpr const char kKeyFlatName[] = "\x83\x74\x83\x89\x83\x62\x83\x67\x96\xbc";
// "開始時シーク量"
inline constexpr const char kKeyStartSeek[] = "\x8a\x4a\x8e\x6e\x8e\x9e\x83\x56\x81\x5b\x83\x4e\x97\xca";

// "【%s】フラットファイルが読み込めませんでした"
inline constexpr const char kFlatLoadFailed[] = "\x81\x79%s\x81\x7a\x83\x74\x83\x89\x83\x62\x83\x67\x83\x74\x83"
                                                "\x40\x83\x43\x83\x8b\x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82"
                                                "\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";

} // namespace partsengine::texts
