#pragma once

// A link in the school's data folder, which no backup can hold as the
// school's data (it would hold the link, not what it leads to): the commands
// that put a copy of what it leads to in its place, as the data folder makes
// what is made in it.

#include "core/program_folder/files/files.h"

#include <optional>
#include <string>

namespace program_folder {

// Where the link `link` leads from its folder (a relative link from there).
fs::path linkTarget(const fs::path& link);

// The commands, joined by &&, that put a copy of what `link` leads to in its
// place, made as the data folder `data` makes what is made in it: with its
// group and the group's rights where the folder is shared, so that every
// account of the school reads and backs it up. The link itself goes first:
// a copy would otherwise write through it, into what it leads to.
std::string linkReplacedByCopy(const fs::path& link, const fs::path& data);

// For a relative link under `from` that is to lie at the same place under
// `to`: where it would lead there, when that is not where it leads now (it
// leads out of `from`, to a place that lies otherwise from `to`); nothing
// when it leads to the same, or is no relative link.
std::optional<fs::path> leadsElsewhereOnceMoved(
    const fs::path& link, const fs::path& from, const fs::path& to);

} // namespace program_folder
