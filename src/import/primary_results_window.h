#pragma once

#include "import/period_results_window.h"

// Import of a primary school's period results: one result notice per sheet,
// its student found by name, class and section.
class Form24 : public PeriodResultsWindow
{
    Q_OBJECT
public:
    explicit Form24(db::Session& session, QWidget* parent = nullptr);
};
