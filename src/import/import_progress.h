#pragma once

// Shows the progress of an import or a deletion on the program's progress
// window Form14. While it lives the calling window is disabled; at the end the
// progress window is hidden and the calling window enabled and brought to the
// front.

#include "import/import_common.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressBar;
class QWidget;
class Form14;

namespace db {
class Session;
}

namespace imports {

class ImportProgress
{
public:
    ImportProgress(db::Session& session, QWidget* owner, const QString& caption);
    ~ImportProgress();
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    void setMaximum(int maximum);
    void setValue(int value);
    // A callback that moves the bar as a job reports its steps.
    Progress callback();
    // Hides the bar and gives the window back; the destructor does it when
    // not called.
    void finish();

    // The bar in use, for tests.
    QProgressBar* bar() const { return m_bar; }

private:
    void repaintNow();

    QPointer<QWidget> m_owner;
    QPointer<Form14> m_progressWindow;
    QPointer<QProgressBar> m_bar;
    QElapsedTimer m_sinceRepaint;
    bool m_finished = false;
};

} // namespace imports
