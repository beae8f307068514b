#include "core/program_folder/launcher.h"

#include "core/program_folder/files/files.h"
#include "core/program_folder/files/reach.h"
#include "core/program_folder/files/sha256.h"
#include "core/program_folder/names.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace program_folder {

namespace {

// The program's icon, which the program folder holds (program_files.txt):
// the ready-made logo as a PNG, the format every menu reads, under a name
// without spaces, since some menus (IceWM's) split an entry's icon at them
// and then drop the entry.
const char* const kIcon = "doc/sinbraq.png";

// The folder of the account's data files: an XDG_DATA_HOME that is not
// absolute is no setting at all (XDG Base Directory).
fs::path dataHome()
{
    const char* set = std::getenv("XDG_DATA_HOME");
    if (set && set[0] == '/')
        return set;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        throw StepFailed("HOME names no folder, and XDG_DATA_HOME is not set.");
    return fs::path(home) / ".local/share";
}

fs::path defaultProgramFolder()
{
    return fs::weakly_canonical(dataHome() / "vardelio");
}

// A value of the entry's string type: a backslash and the characters that
// would end or change the line are escaped.
std::string escaped(const std::string& value)
{
    std::string text;
    for (const char c : value) {
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\r':
            text += "\\r";
            break;
        default:
            text += c;
        }
    }
    return text;
}

// The program as the Exec key takes it: quoted when it holds a character the
// key reserves (a space, a quote, …), with '"', '`', '$' and '\' escaped
// inside the quotes, and a '%' doubled, which would otherwise start a field
// code.
std::string execArgument(const std::string& program)
{
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string argument;
    for (const char c : program) {
        if (c == '%')
            argument += "%%";
        else if (c == '"' || c == '`' || c == '$' || c == '\\')
            argument += std::string("\\") + c;
        else
            argument += c;
    }
    if (program.find_first_of(reserved) != std::string::npos)
        argument = "\"" + argument + "\"";
    return escaped(argument);
}

std::string shortHash(const std::string& text)
{
    Sha256 hash;
    hash.add(text.data(), text.size());
    return hash.hex().substr(0, 12);
}

std::string contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string launcherText(const fs::path& programFolder)
{
    const std::string folder = programFolder.string();
    std::string name = "سنبراق";
    // Two program folders of one account give two entries in the menu,
    // each named for its folder.
    if (fs::weakly_canonical(programFolder) != defaultProgramFolder())
        name += " (" + folder + ")";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name="
        + escaped(name) + "\nName[ar]=" + escaped(name)
        + "\nExec=" + execArgument((programFolder / kProgramName).string())
        + "\nPath=" + escaped(folder) + "\nIcon=" + escaped((programFolder / kIcon).string())
        + "\nCategories=Office;Education;\n"
          "Terminal=false\n";
}

fs::path launcherFile(const fs::path& programFolder)
{
    const fs::path folder = dataHome() / "applications";
    if (fs::weakly_canonical(programFolder) == defaultProgramFolder())
        return folder / "vardelio.desktop";
    return folder / ("vardelio-" + shortHash(programFolder.string()) + ".desktop");
}

void putLauncher(const fs::path& programFolder)
{
    try {
        const fs::path file = launcherFile(programFolder);
        const std::string text = launcherText(programFolder);
        if (!(isRegularFile(file) && contentOf(file) == text)) {
            makeFolders(file.parent_path(), 0700, 0700);
            const fs::path copy = file.parent_path() / ("." + file.filename().string() + ".new");
            removeTree(copy);
            writeSynced(copy, text);
            renameSynced(copy, file);
            say("Put the program in the desktop's menu: " + file.string());
        }
    } catch (const fs::filesystem_error& failure) {
        say("No launcher in the desktop's menu: " + cannotRead(failure));
    } catch (const std::exception& failure) {
        say("No launcher in the desktop's menu: " + std::string(failure.what()));
    }
}

} // namespace program_folder
