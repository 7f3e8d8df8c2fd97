/*
 * Turns the machine's stack of local pages into a list of frames with readable function names.
 * SetViews has to come first; Refresh then rebuilds the list from nothing, and leaves it empty
 * when either view is missing.
 */
#include "debug/dpanalysis/FuncStackInfo.h"

#include "platform/ShiftJIS.h"
#include "vm/tarnvm/VMInterfaces.h"

namespace dpanalysis {

void CFuncStackInfo::SetViews(IVMDebugPage* pages, IVMDebugAinFile* ainFile)
{
    m_pages = pages;
    m_ainFile = ainFile;
    m_frames.clear();
}

void CFuncStackInfo::Refresh()
{
    m_frames.clear();
    if (!m_pages || !m_ainFile)
        return;
    // The bottom entry is the outermost frame, which is not listed.
    const int depth = m_pages->GetLocalPageStackDepth();
    // Position 0 is the innermost frame. A depth of 4 lists positions 2, 1 and 0 in that order; a
    // depth of 0 or 1 lists none.
    for (int position = depth - 2; position >= 0; --position) {
        SFrame frame;
        frame.localPage = m_pages->GetLocalPageStackEntry(position);
        // A frame whose function has no name is still listed, with empty names, so that later
        // frames keep their positions.
        if (const char* name = m_ainFile->GetFunctionName(m_pages->GetFuncPageFunction(frame.localPage))) {
            frame.functionName = name;
            frame.displayName = DisplayName(name);
        }
        m_frames.push_back(std::move(frame));
    }
}

std::string CFuncStackInfo::DisplayName(const std::string& name)
{
    std::string shown;
    // Where the class name before an "@" starts: after the last ":".
    std::size_t classStart = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // The second byte of a Shift-JIS character can be 0x40, the code of "@", so both bytes are
        // copied together and the second is not examined.
        if (IsShiftJISLeadByte(static_cast<unsigned char>(c)) && i + 1 < name.size()) {
            shown += name.substr(i, 2);
            ++i;
            continue;
        }
        if (c == ':') {
            classStart = i + 1;
        } else if (c == '@') {
            // In "A::Foo@0" the class starts at 3, which gives "Foo" and the result "A::Foo::Foo".
            const std::string className = name.substr(classStart, i - classStart);
            const char next = i + 1 < name.size() ? name[i + 1] : '\0';
            if (next == '0')
                return shown + "::" + className;
            if (next == '1')
                return shown + "::~" + className;
            if (next == '2')
                return shown + "::!" + className;
            shown += "::";
            continue;
        }
        shown += c;
    }
    return shown;
}

} // namespace dpanalysis
