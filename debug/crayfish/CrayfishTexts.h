#pragma once

// The log viewer's texts, in code page 932.
namespace crayfish::texts {

// "ログビューワ"
inline constexpr const char* kDefaultTitle = "\x83\x8d\x83\x4f\x83\x72\x83\x85\x81\x5b\x83\x8f";
// "ＭＳ ゴシック"
inline constexpr const char* kFontFace = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
// "ファイル(&F)"
inline constexpr const char* kFileMenu = "\x83\x74\x83\x40\x83\x43\x83\x8b(&F)";
// "名前を付けて保存(A)..."
inline constexpr const char* kSaveAsItem = "\x96\xbc\x91\x4f\x82\xf0\x95\x74\x82\xaf\x82\xc4\x95\xdb\x91\xb6(A)...";
// "閉じる(&C)\tAlt+f4"
inline constexpr const char* kCloseItem = "\x95\xc2\x82\xb6\x82\xe9(&C)\tAlt+f4";
// "ウィンドウ(&W)"
inline constexpr const char* kWindowMenu = "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45(&W)";
// "自動スクロール(&S)"
inline constexpr const char* kAutoScrollItem = "\x8e\xa9\x93\xae\x83\x58\x83\x4e\x83\x8d\x81\x5b\x83\x8b(&S)";
// "Log%04d年%02d月%02d日%02d時%02d分.txt"
inline constexpr const char* kLogFileName = "Log%04d\x94\x4e%02d\x8c\x8e%02d\x93\xfa%02d\x8e\x9e%02d\x95\xaa.txt";
// "ﾃｷｽﾄﾌｧｲﾙ (*.txt)"
inline constexpr const char* kTextFilter = "\xc3\xb7\xbd\xc4\xcc\xa7\xb2\xd9 (*.txt)";
// "すべてのﾌｧｲﾙ (*.*)"
inline constexpr const char* kAllFilesFilter = "\x82\xb7\x82\xd7\x82\xc4\x82\xcc\xcc\xa7\xb2\xd9 (*.*)";
// "【 %s 】\n保存しました"
inline constexpr const char* kSaved = "\x81\x79 %s \x81\x7a\n\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "【 %s 】\n保存に失敗しました"
inline constexpr const char* kSaveFailed =
    "\x81\x79 %s \x81\x7a\n\x95\xdb\x91\xb6\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

} // namespace crayfish::texts
