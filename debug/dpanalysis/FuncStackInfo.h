#pragma once

#include <string>
#include <vector>

class IVMDebugPage;
class IVMDebugAinFile;

namespace dpanalysis {

// The call stack as the script debugger shows it, taken afresh at every
// stop: from the frame next to the outermost to the innermost, each with
// its local page, its function's name and the name as source shows it.
class CFuncStackInfo {
public:
    struct SFrame {
        int localPage = -1;
        std::string functionName;
        std::string displayName;
    };

    virtual ~CFuncStackInfo() = default;

    void SetViews(IVMDebugPage* pages, IVMDebugAinFile* ainFile);
    // Takes the frames from the machine; none without views.
    void Refresh();
    const std::vector<SFrame>& GetFrames() const { return m_frames; }

    // "Foo@0" as "Foo::Foo", "Foo@1" as "Foo::~Foo", "Foo@2" as "Foo::!Foo",
    // "Foo@Bar" as "Foo::Bar".
    static std::string DisplayName(const std::string& name);

private:
    IVMDebugPage* m_pages = nullptr;
    IVMDebugAinFile* m_ainFile = nullptr;
    std::vector<SFrame> m_frames;
};

} // namespace dpanalysis
