#pragma once

#include "gui/ui/window_registry.h"

#include <QWidget>

namespace db {
class Session;
}

namespace app {

// A plain information window about the program.
class AboutWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AboutWindow(db::Session& session, QWidget* parent = nullptr);
};

} // namespace app
