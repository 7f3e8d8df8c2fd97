#pragma once

// The EX keys of the text boxes and the spin box (code page 932).
namespace partsengine::texteditkeys {

// "読み取り専用"
inline constexpr char kReadOnly[] = "\x93\xc7\x82\xdd\x8e\xe6\x82\xe8\x90\xea\x97\x70";
// "最大文字数"
inline constexpr char kMaxChars[] = "\x8d\xc5\x91\xe5\x95\xb6\x8e\x9a\x90\x94";
// "背景色"
inline constexpr char kBackground[] = "\x94\x77\x8c\x69\x90\x46";
// "読み取り専用背景色"
inline constexpr char kReadOnlyBackground[] = "\x93\xc7\x82\xdd\x8e\xe6\x82\xe8\x90\xea\x97\x70\x94\x77\x8c\x69\x90\x46";
// "枠色"
inline constexpr char kFrame[] = "\x98\x67\x90\x46";
// "選択色"
inline constexpr char kSelection[] = "\x91\x49\x91\xf0\x90\x46";
// "入力状態"
inline constexpr char kInputState[] = "\x93\xfc\x97\xcd\x8f\xf3\x91\xd4";
// "スクロール位置"
inline constexpr char kScrollPosition[] = "\x83\x58\x83\x4e\x83\x8d\x81\x5b\x83\x8b\x88\xca\x92\x75";
// "スクロールバー表示"
inline constexpr char kScrollbarShown[] = "\x83\x58\x83\x4e\x83\x8d\x81\x5b\x83\x8b\x83\x6f\x81\x5b\x95\x5c\x8e\xa6";
// "パディング"
inline constexpr char kPadding[] = "\x83\x70\x83\x66\x83\x42\x83\x93\x83\x4f";
// "／背景", "／横スクロール", "／縦スクロール": the pictures under a CG name.
inline constexpr char kSuffixBackground[] = "\x81\x5e\x94\x77\x8c\x69";
inline constexpr char kSuffixHorizontalBar[] = "\x81\x5e\x89\xa1\x83\x58\x83\x4e\x83\x8d\x81\x5b\x83\x8b";
inline constexpr char kSuffixVerticalBar[] = "\x81\x5e\x8f\x63\x83\x58\x83\x4e\x83\x8d\x81\x5b\x83\x8b";

} // namespace partsengine::texteditkeys
