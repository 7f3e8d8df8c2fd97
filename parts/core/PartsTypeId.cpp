/*
 * Translates between the numbers of part kinds and the names EX data gives them, through one table
 * indexed by kind number. ReadPartsType chooses the path by data version: above 3 it looks the
 * stored name up in the table, otherwise it reads a number and shifts it to today's numbering.
 */
#include "parts/core/PartsTypeId.h"

#include "foundation/common/EXReader.h"

#include <array>

namespace partsengine {

namespace {

// The index is the kind's number, so the order must follow EPartsTypeId. A kind added to
// kPartsTypeCount without a name here would leave a null pointer, which the lookups cannot take.
// Literals are split where a letter such as b, c or e follows an escape, as the escape would
// otherwise swallow it as a hex digit.
const std::array<const char*, kPartsTypeCount> kNames = {
    "\x83{\x83^\x83\x93", // "ボタン"
    "\x83`\x83" "F\x83" "b\x83N\x83{\x83" "b\x83N\x83X", // "チェックボックス"
    "\x8F" "c\x83X\x83N\x83\x8D\x81[\x83\x8B\x83o\x81[", // "縦スクロールバー"
    "\x89\xA1\x83X\x83N\x83\x8D\x81[\x83\x8B\x83o\x81[", // "横スクロールバー"
    "\x83" "e\x83L\x83X\x83g\x83{\x83" "b\x83N\x83X", // "テキストボックス"
    "\x83\x8A\x83X\x83g\x83{\x83" "b\x83N\x83X", // "リストボックス"
    "\x83R\x83\x93\x83{\x83{\x83" "b\x83N\x83X", // "コンボボックス"
    "\x83}\x83\x8B\x83`\x83\x89\x83" "C\x83\x93\x83" "e\x83L\x83X\x83g\x83{\x83" "b\x83N\x83X", // "マルチラインテキストボックス"
    "\x83\x8C\x83" "C\x83" "A\x83" "E\x83g\x83{\x83" "b\x83N\x83X", // "レイアウトボックス"
    "\x83\x89\x83W\x83I\x83{\x83^\x83\x93\x83{\x83" "b\x83N\x83X", // "ラジオボタンボックス"
    "\x83\x81\x83" "b\x83Z\x81[\x83W\x83" "E\x83" "B\x83\x93\x83h\x83" "E", // "メッセージウィンドウ"
    "\x83X\x83s\x83\x93\x83{\x83" "b\x83N\x83X", // "スピンボックス"
    "\x83p\x83l\x83\x8B", // "パネル"
    "\x83t\x83H\x81[\x83\x80", // "フォーム"
    "\x83t\x83H\x81[\x83\x80\x83O\x83\x8B\x81[\x83v", // "フォームグループ"
    "\x83\x86\x81[\x83U\x83R\x83\x93\x83|\x81[\x83l\x83\x93\x83g", // "ユーザコンポーネント"
    "\x92\xE1\x83\x8C\x83x\x83\x8B\x83p\x81[\x83" "c", // "低レベルパーツ"
    "\x82" "b\x82" "f\x83p\x81[\x83" "c", // "ＣＧパーツ"
    "\x83\x8B\x81[\x83v\x82" "b\x82" "f\x83p\x81[\x83" "c", // "ループＣＧパーツ"
    "\x83" "e\x83L\x83X\x83g\x83p\x81[\x83" "c", // "テキストパーツ"
    "\x89\xA1\x83Q\x81[\x83W\x83p\x81[\x83" "c", // "横ゲージパーツ"
    "\x8F" "c\x83Q\x81[\x83W\x83p\x81[\x83" "c", // "縦ゲージパーツ"
    "\x90\x94\x8E\x9A\x83p\x81[\x83" "c", // "数字パーツ"
    "\x8B\xE9\x8C`\x83p\x81[\x83" "c", // "矩形パーツ"
    "\x8D\\\x92z\x83p\x81[\x83" "c", // "構築パーツ"
    "\x82" "b\x82" "f\x94\xBB\x92\xE8\x83p\x81[\x83" "c", // "ＣＧ判定パーツ"
    "\x83t\x83\x89\x83" "b\x83g\x83p\x81[\x83" "c", // "フラットパーツ"
    "\x82R\x82" "c\x83\x8C\x83" "C\x83\x84\x83p\x81[\x83" "c", // "３Ｄレイヤパーツ"
    "\x83\x80\x81[\x83r\x81[\x83p\x81[\x83" "c", // "ムービーパーツ"
};

} // namespace

std::string GetPartsTypeName(int id)
{
    // kPartsUnknown equals the count, so it gets the empty name too.
    if (id < 0 || id >= kPartsTypeCount)
        return {};
    return kNames[id];
}

// The match is byte for byte, so case or encoding differences give kPartsUnknown.
int FindPartsTypeByName(const std::string& name)
{
    for (int id = 0; id < kPartsTypeCount; ++id) {
        if (name == kNames[id])
            return id;
    }
    return kPartsUnknown;
}

// For example 9 stays 9, 10 becomes 16 and 22 becomes 28. From 23 on the result is 29 or more, and
// negative numbers pass through unchanged, so check the range before using it as an index.
int MapOldPartsType(int oldKind)
{
    // Saturates rather than overflow for a damaged number.
    return oldKind < 10 ? oldKind : (oldKind > 0x7FFFFFFF - 6 ? 0x7FFFFFFF : oldKind + 6);
}

int ReadPartsType(int version, IEXTreeReader* node, const char* key)
{
    // 0 is also kPartsButton: a missing node reads as a button, not as kPartsUnknown.
    if (!node)
        return 0;
    const common::CEXTreeReader tree(node);
    if (version > 3)
        return FindPartsTypeByName(tree.GetString(key, ""));
    return MapOldPartsType(tree.GetInt(key, 0));
}

} // namespace partsengine
