#pragma once

#include "parts/core/EventSubject.h"
#include "parts/core/GUIInputController.h"
#include "parts/core/GUIModel.h"
#include "parts/core/PartsInputWorker.h"
#include "tests/support/FakeInputEngine.h"
#include "tests/support/FakeMainSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace inputtest {

using namespace partsengine;

// The view of a part that is a rectangle in window pixels, recording the
// looks it was given and the sounds it played.
class CFakeInputView final : public IPartsInputView {
public:
    CFakeInputView(int number, int left, int top, int right, int bottom)
        : number(number), left(left), top(top), right(right), bottom(bottom)
    {
        model.clickAllowed = true;
    }

    const CGUIModel& GetInputModel() override { return model; }
    CGUIModel& EditInputModel() override { return model; }
    int GetReportedPartNumber() override { return number; }
    void ShowLook(int look) override { looks.push_back(look); }
    void PlayLookSound(int look) override { sounds.push_back(look); }
    bool IsHitForInput(int x, int y) override
    {
        return shown && x >= left && x < right && y >= top && y < bottom;
    }
    bool ReportsClicks() override { return reportsClicks; }
    bool AcceptsWheel() override { return acceptsWheel; }

    int LastLook() const { return looks.empty() ? 0 : looks.back(); }

    CGUIModel model;
    int number;
    int left, top, right, bottom;
    bool shown = true;
    bool reportsClicks = true;
    bool acceptsWheel = false;
    std::vector<int> looks;
    std::vector<int> sounds;
    std::shared_ptr<CPartsInputWorker> worker = std::make_shared<CPartsInputWorker>(*this);
};

inline const char* EventName(int type)
{
    static const char* const names[] = {
        "MouseEnter", "MouseMove",  "MouseLeave", "MouseWheel", "MouseClick", "MouseDoubleClick", "MouseOnCursor",
        "DragBegin",  "Draging",    "Dragged",    "DragEnd",    "DropEnter",  "DropOn",           "Dropped",
        "DropLeave",  "KeyTrigger", "KeyDown",    "KeyPress",   "KeyUp",      "Focus",            "LostFocus",
        "Scroll",     "Changed",    "ChangedFlg", "Created",    "Selected",   "Fixed",            "SwipeBegin",
        "Swiping",    "SwipeEnd",   "Closing"};
    return type >= 0 && type < kEventTypeCount ? names[type] : "?";
}

// Every event of the layer and of the parts, in the order sent, as
// "<sender> Name(values)" where the sender is "L" for the layer and the
// part's number otherwise.
class CEventLog : public IEventObserver {
public:
    void Watch(CEventSubject& subject, IEventSender* sender, std::string name)
    {
        subject.AddObserver(this);
        m_names[sender] = std::move(name);
    }
    void OnEvent(IEventSender* sender, const IEventArgs& args) override
    {
        std::vector<CGUIMessageVariable> values;
        args.BuildValues(values);
        std::string text = m_names[sender] + " " + EventName(args.GetType()) + "(";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i)
                text += ",";
            text += values[i].GetKind() == CGUIMessageVariable::kBool ? (values[i].GetBool() ? "true" : "false")
                                                                       : std::to_string(values[i].GetInt());
        }
        entries.push_back(text + ")");
    }
    // The entries of one sender, or of every sender, whose text contains
    // the filter; then forgets everything.
    std::vector<std::string> Take(const std::string& filter = "")
    {
        std::vector<std::string> taken;
        for (const std::string& entry : entries) {
            if (entry.find(filter) != std::string::npos)
                taken.push_back(entry);
        }
        entries.clear();
        return taken;
    }

    std::vector<std::string> entries;

private:
    std::map<IEventSender*, std::string> m_names;
};

// One layer's input controller over fake parts, driven by a fake input
// engine one frame at a time. The auxiliary part (number 0 here) covers
// the view.
class InputControllerTest : public testing::Test {
protected:
    InputControllerTest()
    {
        aux.model.clickAllowed = true;
        log.Watch(controller.GetSubject(), &controller, "L");
        log.Watch(aux.worker->GetSubject(), aux.worker.get(), "0");
        controller.Activate();
    }

public:
    CFakeInputView& AddPart(int number, int left, int top, int right, int bottom)
    {
        parts.push_back(std::make_unique<CFakeInputView>(number, left, top, right, bottom));
        CFakeInputView& part = *parts.back();
        log.Watch(part.worker->GetSubject(), part.worker.get(), std::to_string(number));
        return part;
    }

protected:
    // One frame over the parts in the order added (lowest first).
    void Frame(int elapsed = 16)
    {
        std::vector<CPartsInputWorker*> workers;
        for (auto& part : parts)
            workers.push_back(part->worker.get());
        controller.UpdateWorkers(elapsed, workers);
    }
    void MoveTo(int x, int y, int elapsed = 16)
    {
        input.MoveTo(x, y);
        Frame(elapsed);
    }
    void Press(int button, int elapsed = 16)
    {
        input.Hold(button);
        Frame(elapsed);
    }
    void Release(int button, int elapsed = 16)
    {
        input.Release(button);
        Frame(elapsed);
    }

    testsupport::CFakeMainSystem system;
    testsupport::CFakeInputEngine input{system};
    CFakeInputView aux{0, -100000, -100000, 100000, 100000};
    CGUIInputController controller{aux.worker, nullptr};
    std::vector<std::unique_ptr<CFakeInputView>> parts;
    CEventLog log;
};

} // namespace inputtest
