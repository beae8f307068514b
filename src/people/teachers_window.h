#pragma once

#include "people/grid_editor.h"

// The teachers window: identity number and name of every teacher, in name order.
class Form12 : public people::GridEditor
{
    Q_OBJECT
public:
    explicit Form12(db::Session& session, QWidget* parent = nullptr);

protected:
    void openGridQuery() override;
    QString keyTakenMessage(bool adding) override;
};
