#pragma once

// The particle views' messages, code page 932.
namespace sealengine::texts {

// "パーティクルビルボードテクスチャ\n【 %s/%s 】\nの読み込みに失敗しました"
inline constexpr const char kParticleTextureFailed[] =
    "\x83p\x81[\x83" "e\x83" "B\x83N\x83\x8B\x83r\x83\x8B\x83{\x81[\x83h\x83" "e\x83N\x83X\x83`\x83\x83\n\x81y %s/%s \x81z\n\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

} // namespace sealengine::texts
