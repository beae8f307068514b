#pragma once

#include "gui/ui/window_registry.h"

#include "gui/people/grid_editor.h"

namespace people {

// The reference-lists window: the entries of one of the four pick lists kept
// in first_data, the one the main window names when it opens the window.
class ReferenceListsWindow : public people::GridEditor
{
    Q_OBJECT
public:
    explicit ReferenceListsWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // Shows the entries of the list `kind` ("المخالفات", "السفر", …); new
    // entries join it.
    void showList(const QString& kind);
    QString listKind() const { return m_kind; }
    // The main window names the list after showing the window.
    void setListCaptions(QString windowCaption, QString itemCaption);

protected:
    void openGridQuery() override;
    void storeEntry(const std::optional<QString>& infoBeforeEdit) override;
    void removeEntry() override;

private:
    QString m_kind;
};

} // namespace people
