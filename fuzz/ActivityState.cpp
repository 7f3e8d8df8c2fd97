// Activity registry blocks of parts-state images from outside data, loaded
// and restored against fixed activity files (first byte: the parts-state
// version, 7 or 40). A block that loads saves to a block that loads again,
// into a fresh scene, to the same save.
#include "data/mainexfile/MainEXFile.h"
#include "data/obkfactory/OBKFactory.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/usernotice/UserNotice.h"
#include "fuzz/FuzzFolder.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "parts/core/GUIScene.h"
#include "parts/core/LLPartsFactory.h"
#include "parts/core/Projection.h"
#include "parts/flat/activity/ActivityDataMap.h"
#include "parts/flat/activity/ActivityEngine.h"
#include "tests/support/FakeMainSystem.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A plain part's node at the depth, with its child list.
std::string Node(int depth, const std::string& name, const std::vector<std::string>& children = {})
{
    // Each level of depth is one "*\t". The string literals below are split after some \x83
    // escapes because a following c, C, e, A or B would be read as another hex digit.
    std::string prefix;
    for (int i = 0; i < depth; ++i)
        prefix += "*\t";
    // "種類別情報", "パーツタイプ", "低レベルパーツ"
    std::string node = prefix + "\"" + name + "\"\r\n" + prefix + "*\t\x8E\xED\x97\xDE\x95\xCA\x8F\xEE\x95\xF1\r\n" +
                       prefix + "*\t*\t\x83p\x81[\x83" "c\x83^\x83" "C\x83v = \"\x92\xE1\x83\x8C\x83x\x83\x8B\x83p\x81[\x83" "c\"\r\n";
    // The child heading sits one level below the part's name and the children two below: A at
    // depth 1 has its heading at 2 and B at 3. The caller must append the children's nodes
    // directly after this one.
    if (!children.empty()) {
        // "子パーツリスト", "子パーツ"
        node += prefix + "*\t\x8Eq\x83p\x81[\x83" "c\x83\x8A\x83X\x83g = [";
        for (const std::string& child : children)
            node += "\"" + child + "\", ";
        node += "]\r\n" + prefix + "*\t\x8Eq\x83p\x81[\x83" "c\r\n";
    }
    return node;
}

// Puts the fixed header before the nodes; body must start at depth 1, under the last heading
// written here.
void WriteFile(const std::string& name, const std::string& body)
{
    // "パーツバージョン", "バージョン", "終了キー", "アクティビティ"
    std::ofstream(fuzzsupport::HostFolder() + "/" + name, std::ios::binary)
        << "\x83p\x81[\x83" "c\x83o\x81[\x83W\x83\x87\x83\x93 = 40\r\n\x83o\x81[\x83W\x83\x87\x83\x93 = 6\r\n"
        << "\x8FI\x97\xB9\x83L\x81[ = [13, ]\r\n\x83" "A\x83N\x83" "e\x83" "B\x83r\x83" "e\x83" "B\r\n" << body;
}

struct SWorld {
    // The members are already constructed when this body runs. A failed Initialize aborts, since
    // no input could be tested without the engine.
    SWorld()
    {
        fuzzsupport::HostFolder();
        mainSystem.debugMode = true;
        CreateMainEXFile();
        CreateOBKFactory();
        CreateSurfaceFactory();
        CreateGraphImplement();
        partsengine::SetDefaultProjection(640, 480);
        usernotice::SetNoBoxes(true);
        // The nodes stand in depth-first order: B's child D comes before B's sibling C, and E is a
        // second root.
        WriteFile("a.pact", Node(1, "A", {"B", "C"}) + Node(3, "B", {"D"}) + Node(5, "D") + Node(3, "C") +
                                Node(1, "E"));
        // These names are a bare digit and one holding a dot, unlike the plain letters of a.pact.
        WriteFile("b.pact", Node(1, "0", {"x", "a.b"}) + Node(3, "x") + Node(3, "a.b"));
        if (!engine.Initialize())
            std::abort();
    }
    testsupport::CFakeMainSystem mainSystem;
    partsengine::CActivityEngine engine;
    partsengine::CLLPartsFactory factory;
};

// A map that loaded must also save, so a failure here counts as a finding.
std::vector<std::uint8_t> Save(const partsengine::CActivityDataMap& map)
{
    fileimage::CFileImageMaker maker;
    if (!map.Save(maker))
        std::abort();
    return maker.GetImage();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first input and shared by all later ones; the scenes and maps are made anew
    // each run.
    static SWorld world;
    // The shift binds tighter than the comparison, so the limit is 65536 bytes; the lower bound
    // makes data[0] readable.
    if (size < 1 || size > 1 << 16)
        return 0;
    // Only the low bit counts: 0x03 gives version 40, 0x02 gives 7.
    const int version = (data[0] & 1) ? 40 : 7;
    partsengine::CGUIScene scene(&world.factory, &world.engine);
    partsengine::CActivityDataMap map(&world.engine);
    fileimage::CFileImageAnalyser reader(data + 1, data + size);
    // Refusing a block is a valid outcome, so nothing more is checked.
    if (!map.Load(version, reader, &scene))
        return 0;
    // The input itself is not compared, as it may be version 7; the first save is the reference
    // for the second.
    const std::vector<std::uint8_t> saved = Save(map);
    partsengine::CGUIScene fresh(&world.factory, &world.engine);
    partsengine::CActivityDataMap again(&world.engine);
    fileimage::CFileImageAnalyser savedReader(saved.data(), saved.data() + saved.size());
    // The saved image is read as version 40 whatever the input's version was. Save(again) runs
    // only if that load succeeded.
    if (!again.Load(40, savedReader, &fresh) || Save(again) != saved)
        std::abort();
    return 0;
}
