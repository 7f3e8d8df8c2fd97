#pragma once

#include <cstdint>
#include <vector>

namespace partsengine {

class CGUIComponent;
class CGUIView;
class CZSortData;

// The parts a layer's input step last collected its workers from. A frame
// whose parts come in the same order, with the same views and input flags,
// collects the same workers, without asking each view again: a plain part's
// view gives its own worker, made with the view and kept for its life. No
// worker may have been made and no view replaced since (either may sit at
// the address of one that went); a layer with a widget that takes input is
// collected afresh every frame, as its children may change.
class CKeptInputParts {
public:
    bool Holds(const std::vector<CZSortData*>& parts) const;
    // After the workers were collected from the parts.
    void Keep(const std::vector<CZSortData*>& parts);
    void Forget() { m_kept = false; }

    // A part's view was replaced.
    static void NoteViewReplaced();

private:
    struct SPart {
        const CZSortData* record;
        // Null for a record of no part.
        const CGUIComponent* part;
        const CGUIView* view;
        bool input;
    };

    static std::uint64_t GetStructureSerial();

    std::vector<SPart> m_parts;
    std::uint64_t m_serial = 0;
    bool m_kept = false;
};

} // namespace partsengine
