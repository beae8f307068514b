#pragma once

// What a tool says when the account it runs as cannot reach a path it was
// given or needs: the path, the account, and the system's reason, naming the
// folder on the way that the account may not enter. Never the raw text of a
// std::filesystem exception.

#include <filesystem>
#include <string>

namespace program_folder {

namespace fs = std::filesystem;

// The first folder on the way to `path` (not `path` itself) that this
// account may not enter (no search right), so that nothing under it can be
// reached; empty when every folder on the way can be entered.
fs::path folderNotEntered(const fs::path& path);

// "The build folder /x/build cannot be read by the account ali: it may not
// enter /x (Permission denied)." `what` names the kind of place ("The
// build folder"); empty, the sentence starts with the path. `error` is the
// errno the system gave.
std::string cannotRead(const std::string& what, const fs::path& path, int error);

// Throws StepFailed with that sentence when a folder on the way to `path`
// may not be entered: a path given to a tool is checked so before the tool
// looks at anything there.
void checkReach(const std::string& what, const fs::path& path);

// The sentence for a std::filesystem failure: the path it names, the
// account, and the system's reason.
std::string cannotRead(const fs::filesystem_error& failure);

} // namespace program_folder
