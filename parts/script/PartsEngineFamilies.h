#pragma once

#include "parts/script/PartsEngineLibrary.h"

// Each family of the library fills the handlers of its own rows.
namespace partsengine {

} // namespace partsengine
