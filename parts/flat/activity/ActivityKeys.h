#pragma once

// The keys of an activity file, and the texts the activities show or give
// their parts.
namespace partsengine::activitykeys {

// "パーツバージョン"
inline constexpr char kPartsVersion[] = "\x83p\x81[\x83" "c\x83o\x81[\x83W\x83\x87\x83\x93";
// "バージョン"
inline constexpr char kVersion[] = "\x83o\x81[\x83W\x83\x87\x83\x93";
// "終了キー"
inline constexpr char kEndKeys[] = "\x8FI\x97\xB9\x83L\x81[";
// "アクティビティ"
inline constexpr char kActivity[] = "\x83" "A\x83N\x83" "e\x83" "B\x83r\x83" "e\x83" "B";
// "拡張"
inline constexpr char kExtension[] = "\x8Ag\x92\xA3";
// "背景画像"
inline constexpr char kBackgroundImage[] = "\x94w\x8Ci\x89\xE6\x91\x9C";
// "閉じている"
inline constexpr char kClosed[] = "\x95\xC2\x82\xB6\x82\xC4\x82\xA2\x82\xE9";
// "ロックしている"
inline constexpr char kLocked[] = "\x83\x8D\x83" "b\x83N\x82\xB5\x82\xC4\x82\xA2\x82\xE9";
// "子パーツリスト"
inline constexpr char kChildList[] = "\x8Eq\x83p\x81[\x83" "c\x83\x8A\x83X\x83g";
// "子パーツ"
inline constexpr char kChildren[] = "\x8Eq\x83p\x81[\x83" "c";
// "ルートパーツ": the part an activity's comment goes to.
inline constexpr char kRootPart[] = "\x83\x8B\x81[\x83g\x83p\x81[\x83" "c";
// "EXText直読み": the root part's comment for an activity read from text.
inline constexpr char kReadFromText[] = "EXText\x92\xBC\x93\xC7\x82\xDD";
// "アクティビティファイルが存在しません【%s】"
inline constexpr char kFileMissing[] = "\x83" "A\x83N\x83" "e\x83" "B\x83r\x83" "e\x83" "B\x83t\x83@\x83" "C\x83\x8B\x82"
                                       "\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81y%s\x81z";

// The developer log's line for a refused activity file, the file's name
// and the reason; and the reasons that are not the text analysis' own.
inline constexpr char kFileRefused[] = "partsengine: the activity file \x81y%s\x81z is refused: %s";
inline constexpr char kNoScene[] = "there is no scene to make its parts in";
inline constexpr char kFileTooLarge[] = "the file is too large";
inline constexpr char kNameTwice[] = "the part name \x81y%s\x81z is given twice";
inline constexpr char kNoPartMade[] = "no part can be made for \x81y%s\x81z";
inline constexpr char kPartNotRead[] = "the part \x81y%s\x81z could not be read";

// The versions an activity file is written with.
inline constexpr int kWrittenPartsVersion = 40;
inline constexpr int kWrittenVersion = 6;

} // namespace partsengine::activitykeys
