#pragma once

// Brings a program folder up to date from a build, and makes sure it holds
// the school's database:
//
// 1. The program's own files the build lists in program_files.txt (the
//    executable, the help documents, the ready-made logo, the fixed letter
//    templates) are copied in, each replaced in one step (a running program
//    keeps the file it started from). A fixed template the school replaced
//    with its own is kept, and so is one the school replaced in the build
//    folder of an earlier version, which is carried into the program folder.
//    Nothing in data_folder/ is replaced.
//    The program is then put in the desktop's menu of the account
//    (launcher.h).
// 2. A database that an earlier version kept in <build>/data_folder is moved
//    into the program folder: copied aside, compared byte for byte, put in
//    place in one step, and only then taken out of the build.
// 3. When the program folder still has no database, the delivered one is
//    made (the first administrator's password is printed once).
// 4. A fixed template of the school's own in the program folder is moved
//    into data_folder/ under its name, where the letters take it from and a
//    backup holds it (beside the school's own of that name there, when that
//    one differs), and the program's own takes its place again. While the
//    program is open on the data it stays where it is, and the letters take
//    it from there.
//
// Whatever stops a run (a kill, a power cut), the next one finishes or undoes
// what it left: the school's data ends in one place, whole, and every message
// about it is true. One run at a time works on a program folder, and steps 2
// to 4 work under the guard of the school's data wherever it lies
// (data_guard.h); while data is moved out of a build, no program can start
// from that build. Where the data folder is the build's own data folder
// under another name, or lies in the build or the checkout, nothing is done.

#include "core/program_folder/door/school_data.h"

#include <map>
#include <string>
#include <vector>

namespace program_folder {

// One of the program's own files, as the build lists it.
struct ProgramFile
{
    bool isTemplate = false; // a fixed letter template, which a school may replace
    std::string name; // its path under the program folder
    std::string source; // its path under the build
};

class FolderUpdate
{
public:
    // `checkout` is the project's source folder, which the program folder
    // may neither lie in nor hold.
    FolderUpdate(const fs::path& build, const fs::path& folder, const fs::path& checkout);
    // 0 when the folder is up to date with the school's database in it;
    // throws StepFailed with what stopped it otherwise.
    int run();

private:
    void checkWhereItLies() const;
    // Refuses a place that can never hold the school's data; the look that
    // let it through is kept (m_letThrough), and the same folder looked at
    // again is not walked again.
    void checkWhereDataLies(const DataPlace& place);
    void makeFolder() const;
    // The program's own files put in place under the tools' lock, which is
    // returned held.
    DataGuard putProgramFiles(const std::vector<ProgramFile>& files);
    std::vector<ProgramFile> readList() const;
    void clearLeftovers(const std::vector<ProgramFile>& files) const;
    // Steps 2 to 4.
    void updateData(const std::vector<ProgramFile>& files);
    void refresh(const std::vector<ProgramFile>& files);
    // Writes m_installed as the record of the program's own templates.
    void writeRecord() const;
    void carryBuildTemplate(const ProgramFile& file);
    // Step 4, under the data's guard.
    void moveSchoolsTemplates(const std::vector<ProgramFile>& files, const SchoolData& data);
    // Says which of the school's own templates stay in the program folder
    // for now, and `when` they are moved.
    void sayTemplatesKept(const std::vector<ProgramFile>& files, const std::string& when) const;
    void moveOldData(SchoolData& data);
    void reportTwoDatabases(const DataPlace& place, const std::string& difference) const;
    void makeDatabase(const SchoolData& data) const;
    // Whether a template in the program folder is the program's own: the
    // build's, or one an earlier refresh put there.
    bool isProgramsTemplate(const fs::path& file, const fs::path& stock) const;

    fs::path m_build;
    fs::path m_folder;
    fs::path m_checkout;
    std::optional<LetThrough> m_letThrough;
    // The program's own templates in the folder, by name: their SHA-256. As
    // earlier refreshes recorded them until this one has put its own in.
    std::map<std::string, std::string> m_installed;
};

} // namespace program_folder
