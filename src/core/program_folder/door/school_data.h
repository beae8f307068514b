#pragma once

// Opening the school's data for work, the one way the program and every tool
// do it: where the data lies, its guard, and what an interrupted step left
// settled first.
//
// What an interrupted step leaves, and what the settling does with it (the
// data folder is D, in the folder P; every leftover is acted on only while
// its own guard is held, so that one still at work is waited for, or told):
//
//   leftover                         | D        | settled by
//   ---------------------------------+----------+----------------------------------------
//   P/.D.restoring (a backup's copy  | any      | deleting it: the restore was cut off
//   being made)                      |          | before it changed anything
//   P/.D.restored (the copy, whole   | holding  | deleting it: cut off before D was set
//   and compared), no record of D    | its own  | aside; D is as it was
//   set aside                        | database |
//   the same                         | without  | nothing: told (RestoreCutOff)
//                                    | database |
//   P/.D.restored                    | missing  | renaming it to D: the restore is
//                                    |          | finished (D was set aside as
//                                    |          | D.before-restore-…)
//   P/.D.restored, and the record    | there,   | putting it in place of the empty D in
//   P/.D.restore-record naming the   | empty    | one step: the restore is finished (D
//   D.before-restore-… that is there |          | was made again after it was set aside)
//   the same                         | holding  | nothing: told (RestoreCutOff)
//                                    | files    |
//   P/.D.restore-record naming the   | holding  | deleting the record: its restore ended
//   D.before-restore-… that is there | the      | (the record's checksums, where it has
//   (the copy put in place, or       | files it | them, all found in D)
//   deleted since)                   | lists    |
//   the same                         | holding  | nothing: told (RestoreCutOff,
//                                    | others   | NotTheBackup)
//   the same                         | missing, | nothing: told (RestoreCutOff)
//                                    | without  |
//                                    | database |
//   P/.D.restore-record naming       | any      | deleting it: its restore ended or
//   nothing that is there            |          | never set anything aside
//   D/.vardelio.db.making, an empty  | there    | deleting it: not the maker's, in its
//   folder                           |          | way; one holding files is left (the
//                                    |          | maker refuses, naming it)
//   P/.D.moving holding only a guard | any      | deleting it: a move put its copy in
//                                    |          | place of this empty folder
//   P/.D.moving holding data         | any      | left to the refresh, which knows the
//                                    |          | build the data came from (MoveCutOff)
//   D/.vardelio.db.making (+journal) | there    | deleting it: a maker stopped part way
//   D/vardelio.db empty, or without  | there    | deleting it: a maker of an earlier
//   tables and with a journal        |          | version stopped part way
//   anything else with one of these  | any      | deleting it (never following a link)
//   names that is not a folder       |          |
//   P/.D.rename-probe(.renamed), a   | any      | deleting it: a check of the disk cut
//   restore's or a move's            |          | off (one at work holds it locked)
//
// With data_folder a link whose target D is missing (through a chain of
// links, the last one's), the leftovers above are looked for beside D all
// the same; a restore's record there that names the D.before-restore-… there
// is told (RestoreCutOff) rather than D called unreachable, and the message
// says the link must stay. Putting P/.D.restored in D's place goes
// through the disk's rename check first (a driver that loses what a renamed
// folder holds refuses it, nothing done). A leftover is deleted with its
// guard let go before its folder goes (removeGuardedTree): a disk mounted
// through FUSE keeps an open deleted file, and its folder, until it is closed.
//
// Told (RestoreCutOff), the school's data lies set aside and which copy holds
// the school is for the school to say: the problem names each copy (what
// the school had, the backup's data) and the commands that put it in D's
// place, and never offers to delete the backup's copy unless D holds a
// database of its own. No new school is made, so that none stands in the
// place of the one set aside. A D.before-restore-… is offered only as the
// restore's record names it: one that no record names is a finished
// restore's (or was renamed by hand), kept for the school to delete, and it
// stops nothing. The record's checksums are those of the backup's copy: a
// data folder the copy was put in place as is confirmed to hold every file
// with its checksum before the record goes, so that a driver that lost a
// file of it, or a rename reported done and not done, never leaves an
// incomplete data folder taken for the school's.
//
// The move's own leftover in the build, <build>/.data_folder.moved (the
// build's copy being deleted once the program folder holds the data), is
// settled by the move itself, which alone knows the build.

#include "core/program_folder/door/data_guard.h"
#include "core/program_folder/door/data_place.h"

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace program_folder {

// A leftover the settling found, and what became of it.
struct Settled
{
    enum Kind
    {
        UnfinishedRestoreCopyDeleted,
        RestoredCopyDropped,
        RestoreFinished,
        ReplacedFolderDeleted,
        UnfinishedDatabaseDeleted,
        StrayLeftoverDeleted,
        MoveCutOff,
        RenameProbeDeleted,
    };
    Kind kind;
    fs::path path;
    // What was deleted, for UnfinishedDatabaseDeleted.
    std::string detail;

    // In the tools' words.
    std::string described(const DataPlace& place) const;
};

// What a restore records beside the data folder D before it sets D aside
// (P/.D.restore-record): the name it sets D aside as, on the first line
// (escaped as a checksum line's file is, where it must be), then the
// checksums of the backup's copy it puts in D's place, one a line as a
// backup's SHA256SUMS gives them.
struct RestoreRecord
{
    // D.before-restore-…, beside D: there when the record is read.
    fs::path aside;
    // The files of the copy put in D's place, by their path under it, with
    // their checksums; nothing in a record that lists none (an earlier
    // version's).
    std::optional<Checksums> restoring;
};

// The restore's record beside `place`'s data folder, when there is one that
// names a folder set aside there that is there; nothing otherwise.
std::optional<RestoreRecord> readRestoreRecord(const DataPlace& place);
// Writes the record, synced and shared as the folder it lies in shares, in
// place of any earlier one.
void writeRestoreRecord(
    const DataPlace& place, const std::string& asideName, const Checksums& restoring);

// Checksums in the form of a backup's SHA256SUMS, which `sha256sum -c`
// reads: "<sha256>  data_folder/<file>", one a line. A file whose name
// holds a backslash, a newline or a carriage return is written as coreutils
// writes it: the line starts with a backslash, and each of those is
// escaped in the name ("\\", "\n", "\r"). Any other byte is written as it
// is: leading and trailing spaces, and bytes that are not UTF-8.
std::string checksumLines(const Checksums& checksums);

// A list of checksums as it was read.
struct ChecksumList
{
    // Each file's checksum, by its path under data_folder.
    Checksums files;
    // What kept the list from being read whole (a line that is no checksum,
    // a file named outside data_folder); empty when nothing did.
    std::string problem;

    bool ok() const { return problem.empty(); }
};
// Lines of checksumLines read back, as `sha256sum -c` reads them.
ChecksumList readChecksumLines(std::istream& in);

// How a caller opens the school's data.
struct Access
{
    DataGuard::Self self;
    // Make the data folder when it is missing (the maker, the refresh).
    bool create = false;
    // Wait while another tool holds the guard (the tools); the program is
    // told at once instead.
    bool waitForTools = true;
    // Whether to wait while a program holds it, rather than being told.
    DataGuard::WhenProgramHolds whenProgramHolds = DataGuard::WhenProgramHolds::GiveUp;
    // The caller's own look at the same place, just before: the data folder
    // is not walked again while it is the folder that look let through.
    std::optional<LetThrough> letThrough = std::nullopt;
};

struct SchoolData
{
    DataPlace place;
    // Held for as long as this lives, when the data folder exists.
    std::optional<DataGuard> guard;
    std::vector<Settled> settled;

    bool exists() const { return place.exists(); }
};

// Opens `programFolder`'s data: finds where it lies, refuses a data folder
// that holds the program folder, takes the guard, and settles what an
// interrupted step left (the table above). `key` is the database key, with
// which a maker's unfinished database is told from the school's. Throws
// DataProblem: Busy when another holds the guard and the caller does not
// wait, and the other problems of locateData and DataGuard.
SchoolData openSchoolData(
    const fs::path& programFolder, const Access& access, const std::string& key);

// Prints each settled leftover, as the tools do.
void sayWhatWasSettled(const SchoolData& data);

} // namespace program_folder
