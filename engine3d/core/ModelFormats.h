#pragma once

#include "foundation/nutria/ZlibCodec.h"

#include <cstdint>

// The facts of the 3-D asset formats, shared by the engine's readers and
// the tool that writes test models (merel-model).
namespace sealengine::formats {

// The ZLB container around every asset of the 3-D archive: the tag with
// its NUL, an int32 version, the inflated and the compressed size, then one
// zlib stream.
inline constexpr char kZlbTag[] = "ZLB";
inline constexpr int kZlbTagSize = 4;
inline constexpr std::int32_t kZlbVersion = 0;
inline constexpr int kZlbHeaderSize = 16;
// The archive is asked for an asset under its name and this suffix, and
// for a plain image under its name and the image suffix.
inline constexpr char kZlbSuffix[] = ".zlb";
inline constexpr char kImageSuffix[] = ".qnt";
// The largest inflated size a container may claim for its compressed size:
// no zlib stream expands further, so a larger claim is damage, refused
// before anything is allocated.
inline constexpr unsigned kZlbMaxInflateRatio = nutria::kMaxInflateRatio;

// The LITP light block: four letters without NUL, an int32 version, then
// the values as floats.
inline constexpr char kLitpTag[] = "LITP";
inline constexpr int kLitpTagSize = 4;
inline constexpr std::int32_t kLitpVersion = 0;
inline constexpr int kLightValueCount = 41;
inline constexpr int kLitpBlockSize = kLitpTagSize + 4 + kLightValueCount * 4;

// Positions of POL and MOT files are in inches; the engine works in metres.
inline constexpr float kInchesToMetres = 0.0254f;
inline constexpr float kMetresToInches = 39.37008f;

// How deep the POL reader follows nested objects before it calls the file
// damaged: deep enough for any real model, shallow enough for the stack.
inline constexpr int kMaxPolNesting = 64;

// The definition companions of a POL entry in the archive, tried in order.
inline constexpr char kCompanionTextEx[] = ".txt.ex";
inline constexpr char kCompanionTxtexEx[] = ".txtex.ex";

// The MOT motion: the tag with its NUL, an int32 version, the frame count
// and the bone count, then per bone its name, id, parent id and one key
// record per frame: position x, y, z (inches), rotation w, x, y, z, and
// bytes the engine does not read.
inline constexpr char kMotTag[] = "MOT";
inline constexpr std::int32_t kMotVersion = 0;
inline constexpr int kMotKeySize = 44;
inline constexpr int kMotKeyUnreadSize = 16;

// The BON bone settings beside a POL model (the extension replaced): the
// tag with its NUL, an int32 version, the bone count, per bone the physics
// switch and nine floats, then the shape count and the shapes (kind, seven
// floats, the bone index and a counted int list).
inline constexpr char kBonTag[] = "BON";
inline constexpr char kBonExtension[] = ".bone";
inline constexpr std::int32_t kBonVersion = 0;
inline constexpr int kBonBoneSize = 40;
inline constexpr int kBonShapeSize = 40;

} // namespace sealengine::formats
