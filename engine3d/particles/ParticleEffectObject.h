#pragma once

#include "engine3d/particles/EffectKeys.h"
#include "engine3d/particles/ParamWithRandRange.h"
#include "foundation/math3d/Vector.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sealengine {

using IntRange = CParamWithRandRange<std::int32_t>;
using FloatRange = CParamWithRandRange<float>;

enum EObjectKind : std::int32_t {
    kObjectBillboard = 0,
    kObjectPolygon = 1,
    kObjectEmitterReference = 2,
    kObjectBoneStretch = 3,
    kObjectCamera = 4,
    kObjectCameraShake = 5,
    kObjectFolder = 6,
};

enum EFrameReferenceType : std::int32_t { kFrameOfEffect = 0, kFrameOfTarget = 1 };

// The key lists an object's switches turn on and off, in the switches' order.
enum EKeyList : int {
    kListPosition,
    kListSize,
    kListSizeX,
    kListSizeY,
    kListSizeZ,
    kListRotation,
    kListAlpha,
    kListMultiplyColour,
    kListAddColour,
    kListParticleMultiplyColour,
    kListParticleAddColour,
    kKeyListCount
};

// One object of an effect: an emitter, a camera element or a folder. A
// plain value type; the text reader fills it field by field and the views
// read it. The comments give each field's keyword in the effect text.
class CParticleEffectObject {
public:
    // The frames the object is active in: from its first position key to
    // its last one plus a particle's life (wrapping, never overflowing).
    void GetFrameRange(std::int32_t& first, std::int32_t& last) const;
    // The frame of the last position key; 0 without keys.
    std::int32_t GetLastPositionKeyFrame() const;

    // Values at frame t; a list switched off gives its default.
    SEffectPosition GetPositionAt(float t) const;
    // The unit direction the emitter moves in at t; zero while it stands.
    math3d::S3D GetMoveDirectionAt(float t) const;
    float GetSizeAt(float t) const;
    float GetSizeXAt(float t) const;
    float GetSizeYAt(float t) const;
    float GetSizeZAt(float t) const;
    math3d::SFloat4 GetRotationAt(float t) const;
    float GetAlphaAt(float t) const;
    math3d::SFloat4 GetMultiplyColourAt(float t) const;
    math3d::SFloat4 GetAddColourAt(float t) const;
    // Over a particle's life: t is the first position key's frame plus the
    // particle's age.
    math3d::SFloat4 GetParticleMultiplyColourAt(float t) const;
    math3d::SFloat4 GetParticleAddColourAt(float t) const;

    bool IsListEnabled(EKeyList list) const { return keyListEnabled[list] != 0; }

    std::int32_t uid = 0;                          // UID
    std::int32_t kind = kObjectBillboard;          // 種類
    std::string name;                              // the object header
    std::int32_t moveType = 0;                     // 移動タイプ
    std::int32_t spawnPositionType = 0;            // 生成位置タイプ
    float spawnDistance = 0.0f;                    // 生成距離
    float spawnDistance1 = 0.0f;                   // 生成距離1
    float spawnDistance2 = 0.0f;                   // 生成距離2
    std::int32_t count = 1;                        // 個数
    std::int32_t spawnRandomType = 0;              // 生成乱数タイプ
    IntRange life;                                 // 寿命
    FloatRange startSize{1.0f, 0.0f};              // 開始サイズ
    FloatRange endSize{1.0f, 0.0f};                // 終了サイズ
    FloatRange startSizeX{1.0f, 0.0f};             // 開始Ｘサイズ
    FloatRange endSizeX{1.0f, 0.0f};               // 終了Ｘサイズ
    FloatRange startSizeY{1.0f, 0.0f};             // 開始Ｙサイズ
    FloatRange endSizeY{1.0f, 0.0f};               // 終了Ｙサイズ
    FloatRange startSizeZ{1.0f, 0.0f};             // 開始Ｚサイズ
    FloatRange endSizeZ{1.0f, 0.0f};               // 終了Ｚサイズ
    bool endSizeEnabled = true;                    // 終了サイズ有効
    bool endSizeXEnabled = true;                   // 終了Ｘサイズ有効
    bool endSizeYEnabled = true;                   // 終了Ｙサイズ有効
    bool endSizeZEnabled = true;                   // 終了Ｚサイズ有効
    FloatRange offsetX;                            // オフセットＸ
    FloatRange offsetY;                            // オフセットＹ
    FloatRange offsetZ;                            // オフセットＺ
    std::int32_t directionType = 0;                // 方向タイプ
    math3d::S3D direction;                         // 方向
    float directionAngle = 0.0f;                   // 方向角度
    float directionAngleZScale = 1.0f;             // 方向角度Ｚスケール
    std::int32_t goalType = 0;                     // ゴールタイプ
    std::string goalEmitterName;                   // ゴールエミッタ名
    float goalInfluence = 1.0f;                    // ゴール影響率
    std::int32_t attitudeType = 1;                 // 姿勢タイプ
    std::string targetName;                        // ターゲット名
    std::int32_t emitterLinkType = 0;              // エミッタ連動タイプ
    FloatRange speed;                              // 速度
    FloatRange acceleration;                       // 加速度
    FloatRange moveDistance;                       // 移動距離
    FloatRange moveCurve{1.0f, 0.0f};              // 移動カーブ
    math3d::SFloat4 moveCurveControls;             // 移動曲線
    bool freeFall = false;                         // 自由落下
    float mass = 0.0f;                             // 質量
    float airResistance = 0.0f;                    // 空気抵抗係数
    FloatRange startRotationX;                     // 開始Ｘ回転角度
    FloatRange endRotationX;                       // 終了Ｘ回転角度
    FloatRange startRotationY;                     // 開始Ｙ回転角度
    FloatRange endRotationY;                       // 終了Ｙ回転角度
    FloatRange startRotationZ;                     // 開始Ｚ回転角度
    FloatRange endRotationZ;                       // 終了Ｚ回転角度
    bool endRotationXEnabled = true;               // 終了Ｘ回転有効
    bool endRotationYEnabled = true;               // 終了Ｙ回転有効
    bool endRotationZEnabled = true;               // 終了Ｚ回転有効
    math3d::SFloat4 rotationCurveX;                // Ｘ回転曲線
    math3d::SFloat4 rotationCurveY;                // Ｙ回転曲線
    math3d::SFloat4 rotationCurveZ;                // Ｚ回転曲線
    FloatRange alphaFadeIn;                        // アルファフェードインフレーム
    FloatRange alphaFadeOut;                       // アルファフェードアウトフレーム
    std::int32_t blendType = 1;                    // ブレンドタイプ
    bool drawShadow = false;                       // 影の描画
    bool castShadow = false;                       // 影の生成
    std::string texture;                           // テクスチャ
    float textureAnimationFrame = 1.0f;            // テクスチャアニメフレーム
    std::string polygon;                           // ポリゴン
    std::string motion;                            // モーション
    std::string referenceBone;                     // 参照ボーン
    std::string referenceEmitter;                  // 参照エミッタ
    // One switch per key list, in EKeyList's order; not in the text.
    std::array<std::int32_t, kKeyListCount> keyListEnabled{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<SPositionKey> positionKeys;        // 位置リスト
    std::vector<SFloatKey> sizeKeys;               // サイズリスト
    std::vector<SFloatKey> sizeXKeys;              // Ｘサイズリスト
    std::vector<SFloatKey> sizeYKeys;              // Ｙサイズリスト
    std::vector<SFloatKey> sizeZKeys;              // Ｚサイズリスト
    std::vector<SRotationKey> rotationKeys;        // 回転リスト
    std::vector<SFloatKey> alphaKeys;              // アルファリスト
    std::vector<SColorKey> multiplyColourKeys;     // 乗算カラーリスト
    std::vector<SColorKey> addColourKeys;          // 加算カラーリスト
    std::vector<SColorKey> particleMultiplyColourKeys; // パーティクル乗算カラーリスト
    std::vector<SColorKey> particleAddColourKeys;  // パーティクル加算カラーリスト
    bool softFogEdge = true;                       // ソフトフォグエッジ
    std::int32_t loopCopyCount = 0;                // ループコピー数
    bool detachAfterSpawn = false;                 // 生成後インスタンス独立
    std::int32_t randomSeed = 0;                   // 乱数の種
    bool visible = true;                           // 表示フラグ
    std::int32_t parentFolderUID = -1;             // ParentFolderUID
    std::vector<std::int32_t> damage{0, 0};        // ダメージ
    std::int32_t frameReference = kFrameOfEffect;  // フレーム参照
    std::int32_t frameReferenceTarget = 0;         // its ターゲット[n]
    // Set and read by the script library only; not in the text: edit
    // display of the particles, path and spawn shape shown, outlines
    // highlighted, and one stored flag.
    std::array<bool, 4> editorFlags{false, false, false, true};
};

} // namespace sealengine
