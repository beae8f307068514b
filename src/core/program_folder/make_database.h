#pragma once

// Makes a new school's database, the delivered one: the tables, the one
// settings row and the first administrator. It is made aside
// (data_folder/.vardelio.db.making) and put in place under its name in one
// step once it is whole, so that a maker stopped at any moment leaves a
// whole database or none; what a stopped maker left is settled before
// (school_data.h).

#include "core/program_folder/door/school_data.h"

#include <QString>

namespace program_folder {

// The first administrator of a new school, and the environment variable
// that may give his password.
inline constexpr const char* kFirstAdministrator = "admin";
inline constexpr const char* kFirstAdministratorCode = "1";
inline constexpr const char* kAdminPasswordVariable = "VARDELIO_ADMIN_PASSWORD";

enum class Made
{
    Made,
    AlreadyThere,
};

// Makes the database in `data`'s folder (opened for the maker, its guard
// held), unless one is there. Refuses (StepFailed) while a cut-off move's
// copy of the school's data lies beside it. The first administrator gets
// `password`, or, when it is empty, a random one that is printed once,
// before the database takes its name: a maker stopped after that has shown
// it, and one stopped before leaves no database, so the next run makes
// another and shows its password.
Made makeDatabase(const SchoolData& data, const std::string& key, QString password);

} // namespace program_folder
