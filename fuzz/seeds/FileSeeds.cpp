// Seeds of the targets over files the engine saves and reads back.
#include "adventure/advloglist/ADVLogList.h"
#include "data/commonsystemdata/CommonSystemData.h"
#include "data/msgskip/MsgSkip.h"
#include "data/passregister/PassRegister.h"
#include "data/vsfile/VSFile.h"
#include "debug/crayfish/LogViewerPosition.h"
#include "engine3d/scene/DepthOfFieldSetting.h"
#include "engine3d/scene/EdgeSetting.h"
#include "engine3d/scene/EngineRecords.h"
#include "engine3d/scene/RenderSwitches.h"
#include "engine3d/scene/ShadowSetting.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/host/ProcessGlobals.h"
#include "fuzz/seeds/SeedInput.h"
#include "fuzz/seeds/Seeds.h"
#include "host/mainwindow/WindowSetting.h"
#include "parts/flat/FlatEngine.h"
#include "parts/flat/FlatSprite.h"

#include <algorithm>
#include <functional>

namespace fuzzseeds {

namespace {

// "あ", "い" in code page 932.
const std::string kA = "\x82\xa0";
const std::string kI = "\x82\xa2";

// Appends the parts in argument order and puts nothing between them, so an empty part adds no
// bytes. The seeds below use it to set a choosing byte before a body and to pad an image.
Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// Covers three states of the log: never used, filled, and switched off. The filled one mixes a
// name that repeats, double-byte text, a line break and pairs.
SeedList AdvLogImageSeeds()
{
    advloglist::CADVLogList empty;
    advloglist::CADVLogList log;
    log.AppendText("Good morning.", "Aki");
    log.NewLine();
    log.AppendText(kA + kI, "Aki");
    log.Commit();
    log.AppendText("Where to?", "Ren");
    log.AddPair("voice", "ren_001");
    log.AddPair("face", "smile");
    log.Commit();
    // No Commit follows this text, so the image is made while the last text is still uncommitted.
    log.AppendText("Narration without a name.", "");
    advloglist::CADVLogList disabled;
    disabled.AppendText("Before.", "Aki");
    disabled.Commit();
    // Switched off only after the text is committed, so that the image comes from a disabled log
    // that was given an entry first.
    disabled.SetEnabled(false);
    return {{"empty", empty.MakeImage()}, {"entries-and-pairs", log.MakeImage()}, {"disabled", disabled.MakeImage()}};
}

SeedList Engine3DRecordsSeeds()
{
    // Puts one selector byte in front of a record. Nothing else separates the records, no length
    // is added here, so a selector is found only when the record before it has been read to its
    // exact end. Selectors 0 to 3 go into the first seed and 4 to 7 into the second.
    const auto pick = [](fileimage::CFileImageMaker& maker, std::uint8_t reader) { maker.WriteBytes(&reader, 1); };
    fileimage::CFileImageMaker small;
    pick(small, 0);
    for (const int value : {1, -2, 300})
        small.WriteInt32(value);
    pick(small, 1);
    small.WriteInt32(7);
    for (const float value : {0.5f, -1.0f, 2.25f})
        small.WriteFloat(value);
    pick(small, 2);
    sealengine::WriteIntVector(small, std::vector<std::int32_t>{4, 5, 6});
    pick(small, 3);
    // The same writer call as for selector 2, but with float elements; the differing selector is
    // what tells the two apart.
    sealengine::WriteIntVector(small, std::vector<float>{0.25f, 8.0f});

    fileimage::CFileImageMaker settings;
    // Only a few fields of each setting are assigned; the others are saved with the values their
    // constructors leave.
    sealengine::ShadowSetting shadow;
    shadow.Enabled = 1;
    shadow.SizeLevel = 3;
    shadow.NearDistances = {1.0f, 5.0f, 20.0f, 80.0f};
    pick(settings, 4);
    shadow.Save(settings);
    sealengine::RenderSwitches switches;
    switches.Map[8] = 1;
    switches.ExtraValues[2] = 5;
    pick(settings, 5);
    switches.Save(settings);
    sealengine::EdgeSetting edge;
    edge.EdgeWidth = 0.05f;
    edge.EdgeColor[3] = 1.0f;
    pick(settings, 6);
    edge.Save(settings);
    sealengine::DepthOfFieldSetting depth;
    depth.Enabled = true;
    depth.Values[0] = 10.0f;
    depth.Values[2] = 500.0f;
    pick(settings, 7);
    depth.Save(settings);
    return {{"small-records", small.GetImage()}, {"settings", settings.GetImage()}};
}

namespace {

// An input of FileImageAnalyser: the image, whether the bit reader goes
// first, then the reads. The image's size is drawn against the whole
// input's size (at most 4096), which the reads make up.
Bytes AnalyserInput(const Bytes& image, bool bitsFirst, const std::function<void(CSeedInput&)>& reads)
{
    // Runs twice, first to measure the input and then to write it, so reads must append the same
    // values on both calls and keep no state between them.
    const auto make = [&](std::size_t bound) {
        CSeedInput input;
        input.Integral<std::size_t>(image.size(), 0, bound).Bytes(image).Bool(bitsFirst);
        reads(input);
        return input.Take();
    };
    // The bound decides how many bytes the size takes. With a total of 300, the bounds 4096 and
    // 300 both need two bytes, so the second pass is again 300 long. With a total of 200 the
    // second pass would spend only one byte on the size and come out at 199, no longer matching
    // its own bound.
    const std::size_t size = make(4096).size();
    return make(std::min<std::size_t>(size, 4096));
}

} // namespace

SeedList FileImageAnalyserSeeds()
{
    crayfish::SaveLogViewerPosition(host::GetStartFolder(), {10, 20, 400, 300});
    const Bytes position = WrittenFile(crayfish::kPositionFileName);
    fileimage::CFileImageMaker maker;
    maker.WriteString("save");
    maker.WriteInt32(3);
    maker.WriteFloat(1.5f);
    maker.WriteBool(true);
    maker.WriteRawString("four");
    for (int i = 0; i < 6; ++i)
        maker.WriteInt32(i * i);
    const Bytes fields = maker.GetImage();
    // Reads as the writers' readers make them; the image is padded past
    // 256 bytes so that its size takes two bytes of the input either way.
    const Bytes padded = Joined({fields, Bytes(256, 0)});
    return {
        {"position-bytes", AnalyserInput(Joined({position, Bytes(256, 0)}), false,
                                         [](CSeedInput& in) {
                                             // The range has to be the one the target draws with,
                                             // since it decides how many bytes a value takes.
                                             in.Integral(6, 0, 11); // the tag
                                             for (int i = 0; i < 5; ++i)
                                                 in.Integral(3, 0, 11);
                                         })},
        {"fields-bytes", AnalyserInput(padded, false,
                                       [](CSeedInput& in) {
                                           in.Integral(6, 0, 11).Integral(3, 0, 11).Integral(4, 0, 11);
                                           // Some choices are followed by an argument with a range
                                           // of its own: here 5 takes a number from -4 to 70000,
                                           // and below 8 takes a size up to 20000. Leaving an
                                           // argument out would shift the reads after it.
                                           in.Integral(2, 0, 11).Integral(5, 0, 11).Integral(4, -4, 70000);
                                           in.Integral(8, 0, 11).Integral<std::size_t>(6, 0, 20000);
                                           in.Integral(0, 0, 11).Integral(16);
                                           in.Integral(7, 0, 11).Integral(4);
                                       })},
        {"fields-bits", AnalyserInput(padded, true,
                                      [](CSeedInput& in) {
                                          // With the bit reader first, choices run from 0 to 7 and
                                          // are numbered differently: 5 takes no argument here,
                                          // while 1 takes one from -1 to 10. Choices cannot be
                                          // copied over from the byte form.
                                          in.Integral(6, 0, 7).Integral(2, 0, 7).Integral(4, 0, 7);
                                          in.Integral(5, 0, 7).Integral(3, 0, 7).Integral(1, 0, 7).Integral(3, -1, 10);
                                          in.Integral(0, 0, 7).Integral(5).Integral(7, 0, 7).Integral(4);
                                      })},
    };
}

SeedList FlatSpriteRecordsSeeds()
{
    // Declared before the sprite, which is given its address, so that it outlives the sprite's
    // Release.
    partsengine::CFlatEngine engine;
    auto* sprite = new partsengine::CFlatSprite(nullptr, nullptr, &engine);
    sprite->SetCGProxy("bg", "bg_night");
    sprite->SetCGProxy(kA, kI);
    sprite->SetSoundProxy("step", "step_soft");
    sprite->SetPlaySpeed(1.5f);
    fileimage::CFileImageMaker record;
    // The record and the EX lines are taken from the same unchanged sprite, so both seeds describe
    // one state, and both are taken before Release.
    sprite->Save(record);
    std::vector<std::string> lines;
    sprite->DumpEX(lines);
    sprite->Release();
    // Each dumped line becomes a child of the "part" node through its leading "*" and tab, so a
    // line "x = 1" is written as "*", tab, "x = 1".
    std::string text = "part\r\n";
    for (const std::string& line : lines)
        text += "*\t" + line + "\r\n";
    return {{"record", Joined({Bytes{0}, record.GetImage()})}, {"ex-text", Joined({Bytes{0x80}, BytesOf(text)})}};
}

SeedList LogViewerPositionSeeds()
{
    SeedList seeds;
    for (const crayfish::SWindowPosition& position : {crayfish::SWindowPosition{10, 20, 400, 300},
                                                      crayfish::SWindowPosition{-50, 0, 100, 1}}) {
        // Both positions are saved under one file name, so the bytes are collected before the next
        // turn overwrites them. Seed names come from left, giving "at-10" and "at--50"; a further
        // position needs a left value of its own.
        crayfish::SaveLogViewerPosition(host::GetStartFolder(), position);
        seeds.emplace_back("at-" + std::to_string(position.left), WrittenFile(crayfish::kPositionFileName));
    }
    return seeds;
}

// Each store writes its file first, and the input then wraps those bytes behind a number from 0 to
// 3 that picks the store. What follows the file differs by store.
SeedList SaveStoresSeeds()
{
    commonsystemdata::CCommonSystemData common;
    common.SetInt("clears", 3);
    common.SetFloat("volume", 0.75f);
    common.SetString("name", kA + kI);
    common.SetBool("seen", true);
    common.Save();
    CSeedInput commonInput;
    commonInput.Integral(0, 0, 3).Bool(false).SizedBytes(WrittenFile("CommonSystemData.sav"), 4096);
    commonInput.Bool(true).String("clears");

    msgskip::CMsgSkip skip;
    skip.Start(64, "");
    skip.SetMessageRead(3);
    skip.SetMessageRead(40);
    skip.MarkNamedMessageRead("scene", 2, 5);
    skip.Save();
    CSeedInput skipInput;
    // Repeats the 64 given to Start, so that the file is loaded with the count it was made for.
    skipInput.Integral(1, 0, 3).Integral(64, -8, 4096).SizedBytes(WrittenFile("MsgSkip.msk"), 4096);
    // Message 41 was not marked, though its neighbour 40 was; "scene" is a name that was marked.
    skipInput.Integral(41).String("scene");

    passregister::CPassRegister pass;
    pass.SetFileName("pass.sav");
    pass.AddInt(1);
    pass.AddString("key");
    CSeedInput passInput;
    // There is no Save call for this store: the file is collected straight after the two Add
    // calls, which therefore have to write it themselves.
    passInput.Integral(2, 0, 3).Bool(false).SizedBytes(WrittenFile("pass.sav"), 4096).String("door");

    vsfile::CVSFile values;
    values.OpenWrite("f.vsf");
    values.WriteByte(200);
    values.WriteInt(-7);
    values.WriteFloat(2.5f);
    values.WriteString(kA);
    // Closed before the file is collected, so that all four values are in it.
    values.Close();
    CSeedInput valuesInput;
    valuesInput.Integral(3, 0, 3).SizedBytes(WrittenFile("f.vsf"), 4096);
    for (const int read : {0, 1, 2, 3})
        valuesInput.Integral(read, 0, 3);

    return {{"common-system-data", commonInput.Take()},
            {"message-skip", skipInput.Take()},
            {"pass-register", passInput.Take()},
            {"vs-file", valuesInput.Take()}};
}

// Both settings are saved under the same file name, so the first seed's bytes are taken before the
// second Save replaces them.
SeedList WindowSettingSeeds()
{
    SeedList seeds;
    mainwindow::CWindowSetting defaults;
    defaults.Save();
    seeds.emplace_back("defaults", WrittenFile(mainwindow::CWindowSetting::kFileName));
    mainwindow::CWindowSetting changed;
    changed.fullScreen = true;
    changed.left = 40;
    changed.top = 30;
    changed.width = 800;
    changed.height = 600;
    // Lies within the 0.1 to 1.0 that the target demands of a loaded scale.
    changed.SetScale(0.5f);
    // Options alternate, 0 for even types and 1 for odd ones, so neighbouring options differ and a
    // mix-up of positions would show.
    for (int type = 0; type < mainwindow::CWindowSetting::kOptionCount; ++type)
        changed.SetOption(type, type % 2);
    changed.Save();
    seeds.emplace_back("changed", WrittenFile(mainwindow::CWindowSetting::kFileName));
    return seeds;
}

} // namespace fuzzseeds
