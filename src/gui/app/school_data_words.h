#pragma once

// The school's data refused or left set aside, in the program's words: the
// decision the door made (the rule and its remedy, a restore's leftovers),
// put in Arabic sentence for sentence as the tools put it in English.

#include "core/program_folder/door/data_place.h"

#include <QString>
#include <string>
#include <vector>

namespace app {

// A path inside an Arabic sentence, read left to right.
QString pathText(const program_folder::fs::path& path);
// Shell commands, each on a line of its own, read left to right.
QString commandLines(const std::vector<std::string>& commands);

// A place refused for the school's data: which folder, the one rule that
// applied, and the remedy decided with it.
QString neverDataMessage(
    const program_folder::DataPlace& place, const program_folder::NeverData& why);

// A restore cut off with the school's data set aside: where it lies, and
// the commands that put back the copy the school chooses.
QString restoreCutOffMessage(const program_folder::DataProblem& problem);

} // namespace app
