#pragma once

#include "gui/ui/window_registry.h"

#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;

namespace db {
class Session;
}

namespace app {

// Shows one of the program's help documents (PDF files of the program folder)
// in a window of the program's own, so that the help reads the same on every
// machine, whatever programs the desktop has for PDF files.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(db::Session& session, QWidget* parent = nullptr);
    ~HelpWindow() override;

    // Loads the document; the window takes the document's title. False when
    // the file is not a PDF document that can be read.
    bool showDocument(const QString& path);
    QString documentPath() const { return m_path; }
    int pageCount() const;
    int currentPage() const;

public Q_SLOTS:
    void previousPage();
    void nextPage();
    void zoomIn();
    void zoomOut();
    void fitWidth();

private:
    QPdfView* pageView = nullptr;
    QLabel* pageLabel = nullptr;
    QPushButton* previousPageButton = nullptr;
    QPushButton* nextPageButton = nullptr;
    QPushButton* zoomInButton = nullptr;
    QPushButton* zoomOutButton = nullptr;
    QPushButton* fitWidthButton = nullptr;
    QPushButton* closeButton = nullptr;

    void goToPage(int page);
    void showPageNumber();

    QPdfDocument* m_document = nullptr;
    QString m_path;
};

// The help commands: shows the help document `fileName` of the program folder
// ("Help1.pdf") in the help window. A document that is not there shows
// nothing and says nothing; one that cannot be read is told, with its path.
void showHelpDocument(ui::WindowRegistry& windows, const QString& fileName);

} // namespace app
