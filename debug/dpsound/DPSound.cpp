/*
 * Sends the sound viewer a snapshot of the sound channels. A request first has the sound system
 * collect fresh channel records, then packs them together with each channel's chain of groups and
 * sends the result.
 */
#include "debug/dpsound/DPSound.h"

#include "debug/debugplugin/DebugProgramLink.h"
#include "debug/dpsound/GroupChain.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "sound/ChannelDebugInfo.h"
#include "sound/SoundSystem.h"
#include "sound/ZureSoundEngine.h"

namespace dpsound {

namespace {

constexpr const char* kProgram = "DPSound";
constexpr const char* kMapping = "QuillVMSound";
// "サウンド(&S)"
constexpr const char* kMenuText = "\x83\x54\x83\x45\x83\x93\x83\x68(&S)";

} // namespace

CDPSound::CDPSound() : CDebugPluginBase({kProgram, kMenuText, kConnect, kDisconnect}) {}

std::vector<std::uint8_t> CDPSound::MakeChannelPayload()
{
    // Parents are asked only of a started engine.
    zure::CZureSoundEngine* engine = zure::GetZureSoundEngine();
    zure::IGroupTree* tree = engine && zure::GetSoundSystem() ? &engine->GetGroupTree() : nullptr;
    const std::vector<zure::SChannelDebugInfo>& records = zure::GetChannelDebugInfoList();
    fileimage::CFileImageMaker maker;
    maker.WriteInt32(static_cast<int>(records.size()));
    // The viewer reads the fields by position, so their order and types are a format shared with
    // it and cannot be changed on this side alone.
    for (const zure::SChannelDebugInfo& record : records) {
        const SGroupChain chain = WalkGroupChain(tree, record.group);
        maker.WriteBool(record.kind != 0);
        maker.WriteInt32(record.number);
        maker.WriteString(record.name);
        maker.WriteInt32(chain.top);
        maker.WriteBool(record.playing);
        maker.WriteFloat(record.volume);
        maker.WriteInt32(record.position);
        maker.WriteInt32(record.length);
        // The chain varies in length, so its count goes ahead of the group numbers.
        maker.WriteInt32(static_cast<int>(chain.groups.size()));
        for (const std::int32_t group : chain.groups)
            maker.WriteInt32(group);
    }
    return maker.TakeImage();
}

void CDPSound::OnRequest(std::uint32_t message, platform::WParam, platform::LParam)
{
    if (message != kChannels || GetProgram() == 0)
        return;
    // Must run before MakeChannelPayload, which only reads the list and would otherwise send older
    // records. Without a sound system an answer is still sent.
    if (zure::CSoundSystem* system = zure::GetSoundSystem())
        system->CollectChannelDebugInfo();
    debugplugin::SendAnswer(GetProgram(), kMapping, MakeChannelPayload(), kChannels);
}

IJaffaDebugPlugin* CreateDPSound(platform::WindowHandle, void*)
{
    return new CDPSound;
}

} // namespace dpsound
