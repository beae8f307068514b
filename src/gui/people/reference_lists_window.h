#pragma once

#include "ui/window_registry.h"

#include "people/grid_editor.h"

// The reference-lists window: the entries of one of the four pick lists kept
// in first_data, the one named by the session's data_kind when it loads.
class ReferenceListsWindow : public people::GridEditor
{
    Q_OBJECT
public:
    explicit ReferenceListsWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // The main window names the list after showing the window.
    void setListCaptions(QString windowCaption, QString itemCaption);

protected:
    void openGridQuery() override;
    QString keyTakenMessage(bool adding) override;
    void writeExtraFields(bool adding) override;
};
