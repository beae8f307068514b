#pragma once

#include "gui/import/results_import_window.h"

namespace imports {

// Import of a primary school's period results: one result notice per sheet,
// its student found by name, class and section.
class PrimaryResultsImportWindow : public ResultsImportWindow
{
    Q_OBJECT
public:
    explicit PrimaryResultsImportWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);
};

} // namespace imports
