#pragma once

#include "parts/script/PartsEngineTable.h"

#include "foundation/common/Guid.h"
#include "vm/tarnvm/HLLWordEntry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnvm {
class CHLLArg;
class CHLLArgs;
class CHLLValue;
struct SLibraryFunction;
} // namespace tarnvm

class IDrawD3DPluginManager;

namespace partsengine {

// One function of the library: reads its arguments by position and writes
// its result on every path.
using PartsHandler = void (*)(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& arguments);
using PartsHandlerTable = std::array<PartsHandler, kPartsFunctionCount>;
// The rows' own word entries, null for a row served through its handler.
using PartsWordTable = std::array<tarnvm::HLLWordEntry, kPartsFunctionCount>;

// The library's entry: numbers past the table give the invalid result and
// touch nothing; so do rows whose family is not built yet, and the machine
// then reports the failed call by name.
tarnvm::CHLLValue* PartsEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                       std::vector<tarnvm::CHLLArg>* arguments);

// The library's word entry, bound to a declaration it serves, none for
// others: one its row matches (as below), whose arguments are all ints,
// floats and bools declared as exactly those types, whose result is none or
// a plain word and whose handler is built. It runs the row's own word entry
// where the row has one, else the handler on records made of the argument
// words, with the same answers and the same invalid result (also without an
// engine) as through the entry.
tarnvm::SHLLWordCall FindPartsWordEntry(std::size_t number, const tarnvm::SLibraryFunction& declared);

// The handler of a function number; null for a row not built yet.
PartsHandler GetPartsHandler(unsigned function);

// Whether a script's declaration of function `number` agrees with its row:
// the same number of arguments, references and arrays where the row has
// them (of the row's kind), plain values where it has plain values, and the
// row's result kind (an enum counts as an int). The entry reads arguments
// by position without counting them, so a disagreeing declaration would
// hand it records it does not expect.
bool MatchesPartsDeclaration(std::size_t number, const tarnvm::SLibraryFunction& declared);
// The same test against one row of any library whose rows are written in
// these letters.
bool MatchesLibraryRow(const SPartsFunction& row, const tarnvm::SLibraryFunction& declared);

// The component supplier's road to the engine's 3-D plug-in manager: the
// manager with a reference added for its identifier while an engine exists,
// null otherwise.
IDrawD3DPluginManager* QueryDrawD3DPluginManager(const GUID& iid);

// Makes the binder serve "PartsEngine", checking declarations as above, and
// registers the word entry beside the entry.
// False when the binder refused the name.
bool RegisterHLLLibrary();

} // namespace partsengine
