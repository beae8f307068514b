#pragma once

#include "gui/ui/window_registry.h"

#include "gui/people/grid_editor.h"

namespace people {

// The teachers window: identity number and name of every teacher, in name order.
class TeachersWindow : public people::GridEditor
{
    Q_OBJECT
public:
    explicit TeachersWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

protected:
    void openGridQuery() override;
    void storeEntry(const std::optional<QString>& idBeforeEdit) override;
    void removeEntry() override;
};

} // namespace people
