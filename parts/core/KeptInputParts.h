#pragma once

#include <cstdint>
#include <vector>

namespace partsengine {

class CGUIComponent;
class CZSortData;

// The parts a layer's input step last collected its workers from. A frame
// whose parts come in the same order with the same input flags, while no
// worker was made, no view replaced (either may sit at the address of one
// that went) and no widget's children changed, collects the same workers
// without asking each view again: a plain part's view gives its own
// worker, made with the view and kept for its life, and a widget those of
// its children, which it collects the same way as long as it has them.
class CKeptInputParts {
public:
    bool Holds(const std::vector<CZSortData*>& parts) const;
    // After the workers were collected from the parts.
    void Keep(const std::vector<CZSortData*>& parts);
    void Forget() { m_kept = false; }

    // A part's view was replaced, or a child was added to a widget or
    // taken from it.
    static void NoteStructureChanged();

private:
    // A part's view is replaced and a widget's children change only where
    // the serial counts it.
    struct SPart {
        const CZSortData* record;
        // Null for a record of no part.
        const CGUIComponent* part;
        bool input;
    };

    static std::uint64_t GetStructureSerial();

    std::vector<SPart> m_parts;
    std::uint64_t m_serial = 0;
    bool m_kept = false;
};

} // namespace partsengine
