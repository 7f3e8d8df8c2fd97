#pragma once

#include "foundation/common/RefCounter.h"
#include "parts/core/GUIView.h"

#include <functional>
#include <string>
#include <vector>

namespace partstest {

// A widget of the tests' own, standing for a widget kind that is built. Its
// hit test answers the rectangle it is given, and counts the questions; its
// EX reader answers readEX; it counts the radio-button box's relinks and
// runs onUpdate at each update.
class CTestWidget final : public common::SuicideRefCounter<partsengine::CGUIView> {
public:
    explicit CTestWidget(int kind) : m_kind(kind) {}
    int GetKind(int) override { return m_kind; }
    int GetViewKind() override { return m_kind; }
    void Update(int, const partsengine::CPartsModelBlender&, int, int) override
    {
        if (onUpdate)
            onUpdate();
    }
    bool IsFocused() override { return false; }
    void SetFocused(bool) override {}
    void GetSize(int& w, int& h, int) override { w = h = 0; }
    int GetWidth(int) override { return 0; }
    int GetHeight(int) override { return 0; }
    int GetVisualState() override { return 1; }
    void CollectInputTargets(std::vector<partsengine::CPartsInputWorker*>&,
                             std::vector<partsengine::CPartsInputWorker*>&, bool) override
    {
    }
    void PutIntoDrawList(std::vector<partsengine::CLLParts*>&, bool) override {}
    bool HitTest(int x, int y, int) override
    {
        ++hitTests;
        return x >= hitLeft && x < hitRight && y >= hitTop && y < hitBottom;
    }
    bool IsOnCursor() override { return false; }
    bool Save(fileimage::CFileImageMaker&) override { return true; }
    bool WriteEX(const std::string&, std::string&, const partsengine::CGUIModel::NumberToName&) override
    {
        return true;
    }
    bool Load(int, fileimage::CFileImageAnalyser&) override { return true; }
    bool ReadEX(int, int, IEXTreeReader*, const partsengine::CGUIModel::NameToNumber&) override { return readEX; }
    void AttachCheckBoxes() override { ++attached; }

    int hitLeft = 0, hitTop = 0, hitRight = 0, hitBottom = 0;
    int hitTests = 0;
    bool readEX = false;
    int attached = 0;
    // Run by each update (the parts' frame update is running then).
    std::function<void()> onUpdate;

private:
    int m_kind;
};

} // namespace partstest
