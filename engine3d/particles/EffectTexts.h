/*
 * Holds the byte strings that the effect text's words are matched against and that its reports are
 * built from. MatchToken compares whole tokens byte for byte, so changing one byte of a keyword
 * stops it matching files that hold the old word. Bytes above ASCII are written as hex escapes,
 * which keeps them independent of the source file's encoding. A hex escape takes every hex digit
 * after it, so a literal is split where the next character is one: "\x83" "F" is two bytes, while
 * "\x83F" would be one oversized escape. A trail byte equal to a backslash is written \x5C.
 */
#pragma once

// The words of the effect text (".3de") and the reader's reports, code page
// 932, the Japanese of each beside it. Reports with "%s" are formats for
// FormatString.
namespace sealengine::effecttexts {

// The top items.
// ループ開始フレーム
inline constexpr const char kTopLoopStart[] = "\x83\x8B\x81[\x83v\x8AJ\x8En\x83t\x83\x8C\x81[\x83\x80";
// ループ終了フレーム
inline constexpr const char kTopLoopEnd[] = "\x83\x8B\x81[\x83v\x8FI\x97\xB9\x83t\x83\x8C\x81[\x83\x80";
// オブジェクト
inline constexpr const char kTopObject[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g";

// Object keywords.
inline constexpr const char kUID[] = "UID";
// 種類
inline constexpr const char kKind[] = "\x8E\xED\x97\xDE";
// 移動タイプ
inline constexpr const char kMoveType[] = "\x88\xDA\x93\xAE\x83^\x83" "C\x83v";
// 生成位置タイプ
inline constexpr const char kSpawnPositionType[] = "\x90\xB6\x90\xAC\x88\xCA\x92u\x83^\x83" "C\x83v";
// 生成距離
inline constexpr const char kSpawnDistance[] = "\x90\xB6\x90\xAC\x8B\x97\x97\xA3";
// 生成距離1
inline constexpr const char kSpawnDistance1[] = "\x90\xB6\x90\xAC\x8B\x97\x97\xA3" "1";
// 生成距離2
inline constexpr const char kSpawnDistance2[] = "\x90\xB6\x90\xAC\x8B\x97\x97\xA3" "2";
// 個数
inline constexpr const char kCount[] = "\x8C\xC2\x90\x94";
// 生成乱数タイプ
inline constexpr const char kSpawnRandomType[] = "\x90\xB6\x90\xAC\x97\x90\x90\x94\x83^\x83" "C\x83v";
// 寿命
inline constexpr const char kLife[] = "\x8E\xF5\x96\xBD";
// 開始サイズ
inline constexpr const char kStartSize[] = "\x8AJ\x8En\x83T\x83" "C\x83Y";
// 終了サイズ
inline constexpr const char kEndSize[] = "\x8FI\x97\xB9\x83T\x83" "C\x83Y";
// 開始Ｘサイズ
inline constexpr const char kStartSizeX[] = "\x8AJ\x8En\x82w\x83T\x83" "C\x83Y";
// 終了Ｘサイズ
inline constexpr const char kEndSizeX[] = "\x8FI\x97\xB9\x82w\x83T\x83" "C\x83Y";
// 開始Ｙサイズ
inline constexpr const char kStartSizeY[] = "\x8AJ\x8En\x82x\x83T\x83" "C\x83Y";
// 終了Ｙサイズ
inline constexpr const char kEndSizeY[] = "\x8FI\x97\xB9\x82x\x83T\x83" "C\x83Y";
// 開始Ｚサイズ
inline constexpr const char kStartSizeZ[] = "\x8AJ\x8En\x82y\x83T\x83" "C\x83Y";
// 終了Ｚサイズ
inline constexpr const char kEndSizeZ[] = "\x8FI\x97\xB9\x82y\x83T\x83" "C\x83Y";
// 終了サイズ有効
inline constexpr const char kEndSizeEnabled[] = "\x8FI\x97\xB9\x83T\x83" "C\x83Y\x97L\x8C\xF8";
// 終了Ｘサイズ有効
inline constexpr const char kEndSizeXEnabled[] = "\x8FI\x97\xB9\x82w\x83T\x83" "C\x83Y\x97L\x8C\xF8";
// 終了Ｙサイズ有効
inline constexpr const char kEndSizeYEnabled[] = "\x8FI\x97\xB9\x82x\x83T\x83" "C\x83Y\x97L\x8C\xF8";
// 終了Ｚサイズ有効
inline constexpr const char kEndSizeZEnabled[] = "\x8FI\x97\xB9\x82y\x83T\x83" "C\x83Y\x97L\x8C\xF8";
// オフセットＸ
inline constexpr const char kOffsetX[] = "\x83I\x83t\x83Z\x83" "b\x83g\x82w";
// オフセットＹ
inline constexpr const char kOffsetY[] = "\x83I\x83t\x83Z\x83" "b\x83g\x82x";
// オフセットＺ
inline constexpr const char kOffsetZ[] = "\x83I\x83t\x83Z\x83" "b\x83g\x82y";
// 方向タイプ
inline constexpr const char kDirectionType[] = "\x95\xFB\x8C\xFC\x83^\x83" "C\x83v";
// 方向
inline constexpr const char kDirection[] = "\x95\xFB\x8C\xFC";
// 方向角度
inline constexpr const char kDirectionAngle[] = "\x95\xFB\x8C\xFC\x8Ap\x93x";
// 方向角度Ｚスケール
inline constexpr const char kDirectionAngleZScale[] = "\x95\xFB\x8C\xFC\x8Ap\x93x\x82y\x83X\x83P\x81[\x83\x8B";
// ゴールタイプ
inline constexpr const char kGoalType[] = "\x83S\x81[\x83\x8B\x83^\x83" "C\x83v";
// ゴールエミッタ名
inline constexpr const char kGoalEmitterName[] = "\x83S\x81[\x83\x8B\x83G\x83~\x83" "b\x83^\x96\xBC";
// ゴール影響率
inline constexpr const char kGoalInfluence[] = "\x83S\x81[\x83\x8B\x89" "e\x8B\xBF\x97\xA6";
// 姿勢タイプ
inline constexpr const char kAttitudeType[] = "\x8Ep\x90\xA8\x83^\x83" "C\x83v";
// ターゲット名
inline constexpr const char kTargetName[] = "\x83^\x81[\x83Q\x83" "b\x83g\x96\xBC";
// エミッタ連動タイプ
inline constexpr const char kEmitterLinkType[] = "\x83G\x83~\x83" "b\x83^\x98" "A\x93\xAE\x83^\x83" "C\x83v";
// 速度
inline constexpr const char kSpeed[] = "\x91\xAC\x93x";
// 加速度
inline constexpr const char kAcceleration[] = "\x89\xC1\x91\xAC\x93x";
// 移動距離
inline constexpr const char kMoveDistance[] = "\x88\xDA\x93\xAE\x8B\x97\x97\xA3";
// 移動カーブ
inline constexpr const char kMoveCurve[] = "\x88\xDA\x93\xAE\x83J\x81[\x83u";
// 移動曲線
inline constexpr const char kMoveCurveControls[] = "\x88\xDA\x93\xAE\x8B\xC8\x90\xFC";
// 自由落下
inline constexpr const char kFreeFall[] = "\x8E\xA9\x97R\x97\x8E\x89\xBA";
// 質量
inline constexpr const char kMass[] = "\x8E\xBF\x97\xCA";
// 空気抵抗係数
inline constexpr const char kAirResistance[] = "\x8B\xF3\x8B" "C\x92\xEF\x8DR\x8CW\x90\x94";
// 開始Ｘ回転角度
inline constexpr const char kStartRotationX[] = "\x8AJ\x8En\x82w\x89\xF1\x93]\x8Ap\x93x";
// 終了Ｘ回転角度
inline constexpr const char kEndRotationX[] = "\x8FI\x97\xB9\x82w\x89\xF1\x93]\x8Ap\x93x";
// 開始Ｙ回転角度
inline constexpr const char kStartRotationY[] = "\x8AJ\x8En\x82x\x89\xF1\x93]\x8Ap\x93x";
// 終了Ｙ回転角度
inline constexpr const char kEndRotationY[] = "\x8FI\x97\xB9\x82x\x89\xF1\x93]\x8Ap\x93x";
// 開始Ｚ回転角度
inline constexpr const char kStartRotationZ[] = "\x8AJ\x8En\x82y\x89\xF1\x93]\x8Ap\x93x";
// 終了Ｚ回転角度
inline constexpr const char kEndRotationZ[] = "\x8FI\x97\xB9\x82y\x89\xF1\x93]\x8Ap\x93x";
// 終了Ｘ回転有効
inline constexpr const char kEndRotationXEnabled[] = "\x8FI\x97\xB9\x82w\x89\xF1\x93]\x97L\x8C\xF8";
// 終了Ｙ回転有効
inline constexpr const char kEndRotationYEnabled[] = "\x8FI\x97\xB9\x82x\x89\xF1\x93]\x97L\x8C\xF8";
// 終了Ｚ回転有効
inline constexpr const char kEndRotationZEnabled[] = "\x8FI\x97\xB9\x82y\x89\xF1\x93]\x97L\x8C\xF8";
// Ｘ回転曲線
inline constexpr const char kRotationCurveX[] = "\x82w\x89\xF1\x93]\x8B\xC8\x90\xFC";
// Ｙ回転曲線
inline constexpr const char kRotationCurveY[] = "\x82x\x89\xF1\x93]\x8B\xC8\x90\xFC";
// Ｚ回転曲線
inline constexpr const char kRotationCurveZ[] = "\x82y\x89\xF1\x93]\x8B\xC8\x90\xFC";
// アルファフェードインフレーム
inline constexpr const char kAlphaFadeIn[] = "\x83" "A\x83\x8B\x83t\x83@\x83t\x83" "F\x81[\x83h\x83" "C\x83\x93\x83t\x83\x8C\x81[\x83\x80";
// アルファフェードアウトフレーム
inline constexpr const char kAlphaFadeOut[] = "\x83" "A\x83\x8B\x83t\x83@\x83t\x83" "F\x81[\x83h\x83" "A\x83" "E\x83g\x83t\x83\x8C\x81[\x83\x80";
// ブレンドタイプ
inline constexpr const char kBlendType[] = "\x83u\x83\x8C\x83\x93\x83h\x83^\x83" "C\x83v";
// 影の描画
inline constexpr const char kDrawShadow[] = "\x89" "e\x82\xCC\x95`\x89\xE6";
// 影の生成
inline constexpr const char kCastShadow[] = "\x89" "e\x82\xCC\x90\xB6\x90\xAC";
// テクスチャ
inline constexpr const char kTexture[] = "\x83" "e\x83N\x83X\x83`\x83\x83";
// テクスチャアニメフレーム
inline constexpr const char kTextureAnimationFrame[] = "\x83" "e\x83N\x83X\x83`\x83\x83\x83" "A\x83j\x83\x81\x83t\x83\x8C\x81[\x83\x80";
// ポリゴン
inline constexpr const char kPolygon[] = "\x83|\x83\x8A\x83S\x83\x93";
// モーション
inline constexpr const char kMotion[] = "\x83\x82\x81[\x83V\x83\x87\x83\x93";
// 参照ボーン
inline constexpr const char kReferenceBone[] = "\x8EQ\x8F\xC6\x83{\x81[\x83\x93";
// 参照エミッタ
inline constexpr const char kReferenceEmitter[] = "\x8EQ\x8F\xC6\x83G\x83~\x83" "b\x83^";
// 位置リスト
inline constexpr const char kPositionList[] = "\x88\xCA\x92u\x83\x8A\x83X\x83g";
// 位置
inline constexpr const char kPosition[] = "\x88\xCA\x92u";
// サイズリスト
inline constexpr const char kSizeList[] = "\x83T\x83" "C\x83Y\x83\x8A\x83X\x83g";
// Ｘサイズリスト
inline constexpr const char kSizeXList[] = "\x82w\x83T\x83" "C\x83Y\x83\x8A\x83X\x83g";
// Ｙサイズリスト
inline constexpr const char kSizeYList[] = "\x82x\x83T\x83" "C\x83Y\x83\x8A\x83X\x83g";
// Ｚサイズリスト
inline constexpr const char kSizeZList[] = "\x82y\x83T\x83" "C\x83Y\x83\x8A\x83X\x83g";
// 回転リスト
inline constexpr const char kRotationList[] = "\x89\xF1\x93]\x83\x8A\x83X\x83g";
// アルファリスト
inline constexpr const char kAlphaList[] = "\x83" "A\x83\x8B\x83t\x83@\x83\x8A\x83X\x83g";
// 乗算カラーリスト
inline constexpr const char kMultiplyColourList[] = "\x8F\xE6\x8EZ\x83J\x83\x89\x81[\x83\x8A\x83X\x83g";
// 加算カラーリスト
inline constexpr const char kAddColourList[] = "\x89\xC1\x8EZ\x83J\x83\x89\x81[\x83\x8A\x83X\x83g";
// パーティクル乗算カラーリスト
inline constexpr const char kParticleMultiplyColourList[] = "\x83p\x81[\x83" "e\x83" "B\x83N\x83\x8B\x8F\xE6\x8EZ\x83J\x83\x89\x81[\x83\x8A\x83X\x83g";
// パーティクル加算カラーリスト
inline constexpr const char kParticleAddColourList[] = "\x83p\x81[\x83" "e\x83" "B\x83N\x83\x8B\x89\xC1\x8EZ\x83J\x83\x89\x81[\x83\x8A\x83X\x83g";
// ソフトフォグエッジ
inline constexpr const char kSoftFogEdge[] = "\x83\x5C\x83t\x83g\x83t\x83H\x83O\x83G\x83" "b\x83W";
// ループコピー数
inline constexpr const char kLoopCopyCount[] = "\x83\x8B\x81[\x83v\x83R\x83s\x81[\x90\x94";
// 生成後インスタンス独立
inline constexpr const char kDetachAfterSpawn[] = "\x90\xB6\x90\xAC\x8C\xE3\x83" "C\x83\x93\x83X\x83^\x83\x93\x83X\x93\xC6\x97\xA7";
// 乱数の種
inline constexpr const char kRandomSeed[] = "\x97\x90\x90\x94\x82\xCC\x8E\xED";
// 表示フラグ
inline constexpr const char kVisible[] = "\x95\x5C\x8E\xA6\x83t\x83\x89\x83O";
// Plain ASCII, so the word is its own reading. Letters run together into one Identifier token, and
// the comparison covers the whole token and its case: "UID" does not match the end of this word,
// nor does "生成距離" match "生成距離1". The move words kMoveStraight and kMoveBezier share their names
// with the enumerators of EMoveType in the enclosing namespace, so code that needs both should
// qualify these with effecttexts:: rather than import the namespace.
inline constexpr const char kParentFolderUID[] = "ParentFolderUID";
// ダメージ
inline constexpr const char kDamage[] = "\x83_\x83\x81\x81[\x83W";
// フレーム参照
inline constexpr const char kFrameReference[] = "\x83t\x83\x8C\x81[\x83\x80\x8EQ\x8F\xC6";
// エフェクト
inline constexpr const char kFrameReferenceEffect[] = "\x83G\x83t\x83" "F\x83N\x83g";
// ターゲット
inline constexpr const char kFrameReferenceTarget[] = "\x83^\x81[\x83Q\x83" "b\x83g";

// Older keywords, read and never written.
// 子フレーム
inline constexpr const char kOldChildFrame[] = "\x8Eq\x83t\x83\x8C\x81[\x83\x80";
// アルファフェードイン時間
inline constexpr const char kOldAlphaFadeInTime[] = "\x83" "A\x83\x8B\x83t\x83@\x83t\x83" "F\x81[\x83h\x83" "C\x83\x93\x8E\x9E\x8A\xD4";
// アルファフェードアウト時間
inline constexpr const char kOldAlphaFadeOutTime[] = "\x83" "A\x83\x8B\x83t\x83@\x83t\x83" "F\x81[\x83h\x83" "A\x83" "E\x83g\x8E\x9E\x8A\xD4";
// テクスチャアニメ時間
inline constexpr const char kOldTextureAnimationTime[] = "\x83" "e\x83N\x83X\x83`\x83\x83\x83" "A\x83j\x83\x81\x8E\x9E\x8A\xD4";
// Ｘ軸自転角度
inline constexpr const char kOldSpinX[] = "\x82w\x8E\xB2\x8E\xA9\x93]\x8Ap\x93x";
// Ｙ軸自転角度
inline constexpr const char kOldSpinY[] = "\x82x\x8E\xB2\x8E\xA9\x93]\x8Ap\x93x";
// Ｚ軸自転角度
inline constexpr const char kOldSpinZ[] = "\x82y\x8E\xB2\x8E\xA9\x93]\x8Ap\x93x";
// Ｘ軸公転角度
inline constexpr const char kOldOrbitAngleX[] = "\x82w\x8E\xB2\x8C\xF6\x93]\x8Ap\x93x";
// Ｘ軸公転距離
inline constexpr const char kOldOrbitDistanceX[] = "\x82w\x8E\xB2\x8C\xF6\x93]\x8B\x97\x97\xA3";
// Ｙ軸公転角度
inline constexpr const char kOldOrbitAngleY[] = "\x82x\x8E\xB2\x8C\xF6\x93]\x8Ap\x93x";
// Ｙ軸公転距離
inline constexpr const char kOldOrbitDistanceY[] = "\x82x\x8E\xB2\x8C\xF6\x93]\x8B\x97\x97\xA3";
// Ｚ軸公転角度
inline constexpr const char kOldOrbitAngleZ[] = "\x82y\x8E\xB2\x8C\xF6\x93]\x8Ap\x93x";
// Ｚ軸公転距離
inline constexpr const char kOldOrbitDistanceZ[] = "\x82y\x8E\xB2\x8C\xF6\x93]\x8B\x97\x97\xA3";
// アップベクトルタイプ
inline constexpr const char kOldUpVectorType[] = "\x83" "A\x83" "b\x83v\x83x\x83N\x83g\x83\x8B\x83^\x83" "C\x83v";
// 停止フレーム
inline constexpr const char kOldStopFrame[] = "\x92\xE2\x8E~\x83t\x83\x8C\x81[\x83\x80";
// 子移動方向タイプ
inline constexpr const char kOldChildMoveDirectionType[] = "\x8Eq\x88\xDA\x93\xAE\x95\xFB\x8C\xFC\x83^\x83" "C\x83v";
// カーブＸ距離
inline constexpr const char kOldCurveDistanceX[] = "\x83J\x81[\x83u\x82w\x8B\x97\x97\xA3";
// カーブＹ距離
inline constexpr const char kOldCurveDistanceY[] = "\x83J\x81[\x83u\x82x\x8B\x97\x97\xA3";
// カーブＺ距離
inline constexpr const char kOldCurveDistanceZ[] = "\x83J\x81[\x83u\x82y\x8B\x97\x97\xA3";
// 子傾き
inline constexpr const char kOldChildTilt[] = "\x8Eq\x8CX\x82\xAB";
// 子傾き２
inline constexpr const char kOldChildTilt2[] = "\x8Eq\x8CX\x82\xAB\x82Q";

// Enumeration words, in the order of their numbers.
// ビルボード
inline constexpr const char kKindBillboard[] = "\x83r\x83\x8B\x83{\x81[\x83h";
// ポリゴンオブジェクト
inline constexpr const char kKindPolygonObject[] = "\x83|\x83\x8A\x83S\x83\x93\x83I\x83u\x83W\x83" "F\x83N\x83g";
// エミッタ参照
inline constexpr const char kKindEmitterReference[] = "\x83G\x83~\x83" "b\x83^\x8EQ\x8F\xC6";
// ボーン伸縮
inline constexpr const char kKindBoneStretch[] = "\x83{\x81[\x83\x93\x90L\x8Fk";
// カメラ
inline constexpr const char kKindCamera[] = "\x83J\x83\x81\x83\x89";
// カメラ振動
inline constexpr const char kKindCameraShake[] = "\x83J\x83\x81\x83\x89\x90U\x93\xAE";
// フォルダ
inline constexpr const char kKindFolder[] = "\x83t\x83H\x83\x8B\x83_";
// 直線
inline constexpr const char kMoveStraight[] = "\x92\xBC\x90\xFC";
// ベジェ
inline constexpr const char kMoveBezier[] = "\x83x\x83W\x83" "F";
// 標準
inline constexpr const char kSpawnStandard[] = "\x95W\x8F\x80";
// 球
inline constexpr const char kSpawnSphere[] = "\x8B\x85";
// 水平面
inline constexpr const char kSpawnPlane[] = "\x90\x85\x95\xBD\x96\xCA";
// 直方体
inline constexpr const char kSpawnBox[] = "\x92\xBC\x95\xFB\x91\xCC";
// 円柱
inline constexpr const char kSpawnCylinder[] = "\x89~\x92\x8C";
// 一様分布
inline constexpr const char kRandomUniform[] = "\x88\xEA\x97l\x95\xAA\x95z";
// 中央集中
inline constexpr const char kRandomCentre[] = "\x92\x86\x89\x9B\x8FW\x92\x86";
// 中央集中・強
inline constexpr const char kRandomCentreStrong[] = "\x92\x86\x89\x9B\x8FW\x92\x86\x81" "E\x8B\xAD";
// 外部集中
inline constexpr const char kRandomEdge[] = "\x8AO\x95\x94\x8FW\x92\x86";
// 外部集中・強
inline constexpr const char kRandomEdgeStrong[] = "\x8AO\x95\x94\x8FW\x92\x86\x81" "E\x8B\xAD";
// なし
inline constexpr const char kInterpolationNone[] = "\x82\xC8\x82\xB5";
// 線形
inline constexpr const char kInterpolationLinear[] = "\x90\xFC\x8C`";
// 球面線形
inline constexpr const char kInterpolationSpherical[] = "\x8B\x85\x96\xCA\x90\xFC\x8C`";
// 加算
inline constexpr const char kBlendAdd[] = "\x89\xC1\x8EZ";
// 乗算
inline constexpr const char kBlendMultiply[] = "\x8F\xE6\x8EZ";
// スクリーン
inline constexpr const char kBlendScreen[] = "\x83X\x83N\x83\x8A\x81[\x83\x93";
// スクリーンα乗算
inline constexpr const char kBlendScreenAlpha[] = "\x83X\x83N\x83\x8A\x81[\x83\x93\x83\xBF\x8F\xE6\x8EZ";
// ランダム
inline constexpr const char kDirectionRandom[] = "\x83\x89\x83\x93\x83_\x83\x80";
// 指定方向
inline constexpr const char kDirectionGiven[] = "\x8Ew\x92\xE8\x95\xFB\x8C\xFC";
// エミッタ方向
inline constexpr const char kDirectionEmitter[] = "\x83G\x83~\x83" "b\x83^\x95\xFB\x8C\xFC";
// エミッタ逆方向
inline constexpr const char kDirectionEmitterOpposite[] = "\x83G\x83~\x83" "b\x83^\x8Bt\x95\xFB\x8C\xFC";
// エミッタ座標系
inline constexpr const char kDirectionEmitterSpace[] = "\x83G\x83~\x83" "b\x83^\x8D\xC0\x95W\x8Cn";
// 任意平面
inline constexpr const char kDirectionPlane[] = "\x94" "C\x88\xD3\x95\xBD\x96\xCA";
// 生成方向
inline constexpr const char kDirectionSpawn[] = "\x90\xB6\x90\xAC\x95\xFB\x8C\xFC";
// エミッタ
inline constexpr const char kGoalEmitter[] = "\x83G\x83~\x83" "b\x83^";
// 移動方向
inline constexpr const char kAttitudeMove[] = "\x88\xDA\x93\xAE\x95\xFB\x8C\xFC";
// 移動＆飛行方向
inline constexpr const char kAttitudeMoveFlight[] = "\x88\xDA\x93\xAE\x81\x95\x94\xF2\x8Ds\x95\xFB\x8C\xFC";
// 飛行＆エミッタ移動方向
inline constexpr const char kAttitudeFlightEmitterMove[] = "\x94\xF2\x8Ds\x81\x95\x83G\x83~\x83" "b\x83^\x88\xDA\x93\xAE\x95\xFB\x8C\xFC";
// ワールド飛行方向
inline constexpr const char kAttitudeWorldFlight[] = "\x83\x8F\x81[\x83\x8B\x83h\x94\xF2\x8Ds\x95\xFB\x8C\xFC";

// Reports.
// トークン取得エラー
inline constexpr const char kTokenReadError[] = "\x83g\x81[\x83N\x83\x93\x8E\xE6\x93\xBE\x83G\x83\x89\x81[";
// ループ開始フレームの読み込みに失敗しました
inline constexpr const char kLoopStartReadFailed[] = "\x83\x8B\x81[\x83v\x8AJ\x8En\x83t\x83\x8C\x81[\x83\x80\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// ループ終了フレームの読み込みに失敗しました
inline constexpr const char kLoopEndReadFailed[] = "\x83\x8B\x81[\x83v\x8FI\x97\xB9\x83t\x83\x8C\x81[\x83\x80\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// オブジェクトの読み込みに失敗しました
inline constexpr const char kObjectReadFailed[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// 解析不能な先頭トークン【 %s 】が現れました
inline constexpr const char kUnknownTopToken[] = "\x89\xF0\x90\xCD\x95s\x94\x5C\x82\xC8\x90\xE6\x93\xAA\x83g\x81[\x83N\x83\x93\x81y %s \x81z\x82\xAA\x8C\xBB\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// 解析不能なオブジェクトトークン【 %s 】が現れました
inline constexpr const char kUnknownObjectToken[] = "\x89\xF0\x90\xCD\x95s\x94\x5C\x82\xC8\x83I\x83u\x83W\x83" "F\x83N\x83g\x83g\x81[\x83N\x83\x93\x81y %s \x81z\x82\xAA\x8C\xBB\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// トークン【 %s 】がありません
inline constexpr const char kMissingToken[] = "\x83g\x81[\x83N\x83\x93\x81y %s \x81z\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// 解析不能な種類【 %s 】が現れました
inline constexpr const char kUnknownKind[] = "\x89\xF0\x90\xCD\x95s\x94\x5C\x82\xC8\x8E\xED\x97\xDE\x81y %s \x81z\x82\xAA\x8C\xBB\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// 解析不能な移動タイプ【 %s 】が現れました
inline constexpr const char kUnknownMoveType[] = "\x89\xF0\x90\xCD\x95s\x94\x5C\x82\xC8\x88\xDA\x93\xAE\x83^\x83" "C\x83v\x81y %s \x81z\x82\xAA\x8C\xBB\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// 解析不能な生成位置タイプ【 %s 】が現れました
inline constexpr const char kUnknownSpawnPositionType[] = "\x89\xF0\x90\xCD\x95s\x94\x5C\x82\xC8\x90\xB6\x90\xAC\x88\xCA\x92u\x83^\x83" "C\x83v\x81y %s \x81z\x82\xAA\x8C\xBB\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// 解析不能な生成乱数タイプ【 %s 】が現れました
inline constexpr const char kUnknownSpawnRandomType[] = "\x89\xF0\x90\xCD\x95s\x94\x5C\x82\xC8\x90\xB6\x90\xAC\x97\x90\x90\x94\x83^\x83" "C\x83v\x81y %s \x81z\x82\xAA\x8C\xBB\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// 解析不能な補間タイプ【 %s 】が現れました
inline constexpr const char kUnknownInterpolation[] = "\x89\xF0\x90\xCD\x95s\x94\x5C\x82\xC8\x95\xE2\x8A\xD4\x83^\x83" "C\x83v\x81y %s \x81z\x82\xAA\x8C\xBB\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// 解釈不能なブレンドタイプ【 %s 】です
inline constexpr const char kUnknownBlendType[] = "\x89\xF0\x8E\xDF\x95s\x94\x5C\x82\xC8\x83u\x83\x8C\x83\x93\x83h\x83^\x83" "C\x83v\x81y %s \x81z\x82\xC5\x82\xB7";
// 解釈不能な方向タイプ【 %s 】です
inline constexpr const char kUnknownDirectionType[] = "\x89\xF0\x8E\xDF\x95s\x94\x5C\x82\xC8\x95\xFB\x8C\xFC\x83^\x83" "C\x83v\x81y %s \x81z\x82\xC5\x82\xB7";
// 解釈不能なゴールタイプ【 %s 】です
inline constexpr const char kUnknownGoalType[] = "\x89\xF0\x8E\xDF\x95s\x94\x5C\x82\xC8\x83S\x81[\x83\x8B\x83^\x83" "C\x83v\x81y %s \x81z\x82\xC5\x82\xB7";

} // namespace sealengine::effecttexts
