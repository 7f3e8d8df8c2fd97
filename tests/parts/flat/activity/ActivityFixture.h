#pragma once

#include "foundation/usernotice/UserNotice.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/flat/activity/ActivityDataMap.h"
#include "parts/flat/activity/ActivityEngine.h"
#include "platform/TextCodec.h"
#include "tests/support/PartsFrameFixture.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace activitytest {

// The end of a part's node whose lines start with `inner`: the extra lines
// (UTF-8), then the names of the children whose nodes follow.
inline std::string NodeTail(const std::string& inner, const std::vector<std::string>& extra,
                            const std::vector<std::string>& children)
{
    std::string tail;
    for (const std::string& line : extra)
        tail += inner + platform::Utf8ToCp932(line) + "\r\n";
    if (!children.empty()) {
        tail += inner + platform::Utf8ToCp932("子パーツリスト = [");
        for (const std::string& child : children)
            tail += "\"" + platform::Utf8ToCp932(child) + "\", ";
        tail += "]\r\n" + inner + platform::Utf8ToCp932("子パーツ") + "\r\n";
    }
    return tail;
}

// The activity archive of a game whose script is "code", with these
// entries (name, bytes).
inline void WriteActivityArchive(const testsupport::CTempFolder& folder,
                                 const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<obkpack::SPackEntry> packed;
    for (const auto& [name, bytes] : entries)
        packed.push_back({name, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    std::vector<std::uint8_t> image;
    std::string error;
    obkpack::SPackOptions options;
    options.version = 3;
    ASSERT_TRUE(obkpack::BuildOBKImage(packed, options, image, error)) << error;
    folder.WriteHostFile("codePact.obk", std::string(image.begin(), image.end()));
}

// A started parts engine with its activity engine, in release or debug mode,
// over a game folder the test fills; texts are written in UTF-8 and handed
// to the engine in code page 932.
class ActivityTest : public ::testing::Test {
protected:
    explicit ActivityTest(bool debugMode = false) : frame(Options(debugMode)) {}

    void SetUp() override
    {
        ASSERT_TRUE(frame.IsStarted());
        ASSERT_NE(GetActivityDataMap(Scene()), nullptr);
        usernotice::SetNoBoxes(true);
    }
    void TearDown() override { usernotice::SetNoBoxes(false); }

    static testsupport::CPartsFrameFixture::SOptions Options(bool debugMode)
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.debugMode = debugMode;
        return options;
    }
    static std::string T(const std::string& utf8) { return platform::Utf8ToCp932(utf8); }

    partsengine::CGUIEngine& Engine() { return frame.Engine(); }
    partsengine::CGUIScene& Scene() { return Engine().GetMainScene(); }
    partsengine::CActivityDataMap& Map() { return *GetActivityDataMap(Scene()); }
    partsengine::CActivityEngine& Activities() { return *GetActivityEngine(Engine()); }
    partsengine::CGUIComponent* Part(int number) { return Scene().GetComponent(number); }
    partsengine::CGUIComponent* Find(int number)
    {
        return Scene().GetStack().GetList().FindComponent(number);
    }
    // The number the next new part of an activity would get.
    int NextNumber()
    {
        common::CIDManager& numbers = Scene().GetStack().GetList().GetNumberAllocator();
        const int next = numbers.Allocate();
        numbers.Free(next);
        return next;
    }
    // Every part number of the scene.
    std::vector<int> Numbers()
    {
        std::vector<int> numbers;
        Scene().GetStack().GetList().CollectNumbers(numbers);
        return numbers;
    }
    // A node of a file as the writer makes it: the name line at the depth,
    // a fresh plain part's lines (changed by setup first), then the extra
    // lines (UTF-8) and the child list.
    std::string Node(int depth, const std::string& name, const std::vector<std::string>& extra = {},
                     const std::vector<std::string>& children = {},
                     const std::function<void(partsengine::CGUIComponent&)>& setup = {})
    {
        std::string prefix;
        for (int i = 0; i < depth; ++i)
            prefix += "*\t";
        const std::string inner = prefix + "*\t";
        std::string lines;
        partsengine::CGUIComponent* part = Part(9999);
        if (setup)
            setup(*part);
        EXPECT_TRUE(part->WriteEXText(inner, lines));
        Scene().GetStack().GetList().DeleteComponent(9999);
        std::string node = "\r\n" + prefix + "\"" + T(name) + "\"\r\n" + lines;
        return node + NodeTail(inner, extra, children);
    }
    static std::string File(const std::string& tree)
    {
        return T("パーツバージョン = 40\r\n\r\nバージョン = 6\r\n\r\nアクティビティ\r\n") + tree;
    }
    // A file in the game folder; the path in UTF-8 with '/'.
    void WriteGameFile(const std::string& path, const std::string& bytes)
    {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            frame.Folder().MakeHostFolder(path.substr(0, slash));
        frame.Folder().WriteHostFile(path, bytes);
    }

    // The game's activity archive with these entries (name, bytes), opened
    // by the activity engine as at its set-up.
    void WriteArchive(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        WriteActivityArchive(frame.Folder(), entries);
        ASSERT_TRUE(Activities().Initialize());
    }

    testsupport::CPartsFrameFixture frame;
};

class ActivityDebugTest : public ActivityTest {
protected:
    ActivityDebugTest() : ActivityTest(true) {}
};

} // namespace activitytest
