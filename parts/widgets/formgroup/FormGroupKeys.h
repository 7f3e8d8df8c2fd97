#pragma once

// The EX keys of the form group (code page 932).
namespace partsengine {

// "テーブルリスト数"
inline constexpr char kKeyTableListCount[] = "\x83\x65\x81\x5B\x83\x75\x83\x8B\x83\x8A\x83\x58\x83\x67\x90\x94";
// "テーブルリスト" followed by the index
inline constexpr char kKeyTableList[] = "\x83\x65\x81\x5B\x83\x75\x83\x8B\x83\x8A\x83\x58\x83\x67";
// "画面スナップ"
inline constexpr char kKeyScreenSnap[] = "\x89\xE6\x96\xCA\x83\x58\x83\x69\x83\x62\x83\x76";
// "縦リスト数"
inline constexpr char kKeyVerticalListCount[] = "\x8F\x63\x83\x8A\x83\x58\x83\x67\x90\x94";
// "縦リスト" followed by the index
inline constexpr char kKeyVerticalList[] = "\x8F\x63\x83\x8A\x83\x58\x83\x67";
// "フォーム番号"
inline constexpr char kKeyFormNumbers[] = "\x83\x74\x83\x48\x81\x5B\x83\x80\x94\xD4\x8D\x86";

} // namespace partsengine
