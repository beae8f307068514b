#pragma once

#include <QWidget>

namespace db {
class Session;
}

// A plain information window about the program.
class Form8 : public QWidget
{
    Q_OBJECT
public:
    explicit Form8(db::Session& session, QWidget* parent = nullptr);
};
