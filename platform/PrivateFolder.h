#pragma once

#include <string>

namespace platform {

// A folder only this user may enter, for lock files and link endpoints:
// "$XDG_RUNTIME_DIR/<name>" first, then "/tmp/<name>-<uid>", made (0700)
// when missing. A folder that is not a real folder of ours (or is a link
// planted in /tmp) is passed over; "" when neither can be had, so that a
// missing or unwritable runtime folder does not keep the game from
// starting.
std::string GetPrivateFolder(const std::string& name);

} // namespace platform
