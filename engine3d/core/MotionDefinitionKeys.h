#pragma once

// The names of a motion's key frames in its model's definition node, code
// page 932.
namespace sealengine::keys {

// "モーション追加データ"
inline constexpr const char kMotionAdditionalData[] =
    "\x83\x82\x81[\x83V\x83\x87\x83\x93\x92\xC7\x89\xC1\x83" "f\x81[\x83^";
// "オブジェクトディフューズ乗算カラー"
inline constexpr const char kObjectDiffuseMultiply[] =
    "\x83I\x83u\x83W\x83" "F\x83N\x83g\x83" "f\x83" "B\x83t\x83\x85\x81[\x83Y\x8F\xE6\x8EZ\x83J\x83\x89\x81[";
// "オブジェクトアンビエント加算カラー"
inline constexpr const char kObjectAmbientAdd[] =
    "\x83I\x83u\x83W\x83" "F\x83N\x83g\x83" "A\x83\x93\x83r\x83G\x83\x93\x83g\x89\xC1\x8EZ\x83J\x83\x89\x81[";
// "オブジェクトアルファ乗算カラー"
inline constexpr const char kObjectAlphaMultiply[] =
    "\x83I\x83u\x83W\x83" "F\x83N\x83g\x83" "A\x83\x8B\x83t\x83@\x8F\xE6\x8EZ\x83J\x83\x89\x81[";
// "メッシュディフューズ乗算カラー"
inline constexpr const char kMeshDiffuseMultiply[] =
    "\x83\x81\x83" "b\x83V\x83\x85\x83" "f\x83" "B\x83t\x83\x85\x81[\x83Y\x8F\xE6\x8EZ\x83J\x83\x89\x81[";
// "メッシュアンビエント加算カラー"
inline constexpr const char kMeshAmbientAdd[] =
    "\x83\x81\x83" "b\x83V\x83\x85\x83" "A\x83\x93\x83r\x83G\x83\x93\x83g\x89\xC1\x8EZ\x83J\x83\x89\x81[";
// "メッシュアルファ乗算カラー"
inline constexpr const char kMeshAlphaMultiply[] =
    "\x83\x81\x83" "b\x83V\x83\x85\x83" "A\x83\x8B\x83t\x83@\x8F\xE6\x8EZ\x83J\x83\x89\x81[";
// "メッシュテクスチャアニメーション"
inline constexpr const char kMeshTextureAnimation[] =
    "\x83\x81\x83" "b\x83V\x83\x85\x83" "e\x83N\x83X\x83`\x83\x83\x83" "A\x83j\x83\x81\x81[\x83V\x83\x87\x83\x93";

} // namespace sealengine::keys
