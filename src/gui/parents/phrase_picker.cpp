/*
 * Shows the stored ready phrases in a multi-selection list and hands the ones the user selects to
 * the window that opened the picker. openFor gets the picker from the window registry, refills the
 * list and passes the opener and its receive callback to m_opener, which holds them until OK
 * answers or until Back or the close box gives the opener back. OK gathers the stored texts of the
 * selected rows in list order. Closing the picker also removes it from the registry when the
 * registry holds it, so the next opening after a close builds a new one.
 */
#include "gui/parents/phrase_picker.h"

#include "core/common/skip_on_failure.h"
#include "core/db/session.h"
#include "core/letters/parent_letter.h"
#include "core/people/reference_lists.h"
#include "gui/ui/message.h"
#include "gui/ui/stored_items.h"
#include "gui/ui/window_registry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace parents {

namespace {

// Shown by appendSelected when OK is pressed with no phrase selected; the picker stays open and
// keeps the opener waiting.
const QString kNothingChosen
    = QStringLiteral("لم تقم بتحديد أي ملاحظة !! يرجى اختيار ملاحظة لإضافتها للطالب");

} // namespace

PhrasePicker::PhrasePicker(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    // openFor sets its own caption each time it shows the picker, so this title lasts only until
    // the first opening.
    setWindowTitle(QStringLiteral("موقف"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);

    phrasesList = new QListWidget(this);
    phrasesList->setObjectName(QStringLiteral("phrasesList"));
    // In MultiSelection a click toggles one item without Ctrl, so several phrases can be chosen in
    // one pass.
    phrasesList->setSelectionMode(QAbstractItemView::MultiSelection);
    phrasesList->setWordWrap(true);
    QFont listFont(QStringLiteral("Tahoma"));
    listFont.setPointSizeF(11);
    phrasesList->setFont(listFont);

    okButton = new QPushButton(QStringLiteral("موافق"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    backButton = new QPushButton(QStringLiteral("رجوع"), this);
    backButton->setObjectName(QStringLiteral("backButton"));
    for (QPushButton* button : { okButton, backButton })
        button->setMinimumSize(120, 34);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(backButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(phrasesList, 1);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &PhrasePicker::appendSelected);
    connect(backButton, &QPushButton::clicked, this, &PhrasePicker::goBack);

    resize(520, 420);
    ui::centreOnScreen(this);
}

PhrasePicker* PhrasePicker::openFor(ui::WindowRegistry& windows, QWidget* opener, Receive receive)
{
    // A null picker returns before m_opener.begin, so the opener is never handed over and nothing
    // is shown.
    auto* picker = windows.ensureLoaded<PhrasePicker>();
    if (!picker)
        return nullptr;
    // The list is refilled at every opening, so phrases stored since the last opening appear.
    picker->fillPhrases();
    picker->setWindowTitle(QStringLiteral("إضافة ملاحظة على الطالب"));
    // A picker still open for another window gives that window back first;
    // the picker shows above the window it now serves.
    picker->m_opener.begin(opener, std::move(receive));
    picker->show();
    picker->raise();
    picker->activateWindow();
    return picker;
}

void PhrasePicker::fillPhrases()
{
    phrasesList->clear();
    // An unreadable list leaves the picker empty; it is shown all the same.
    common::skipOnFailure([this] {
        ui::addStoredItems(phrasesList,
            people::referenceEntries(
                m_session.database(), letters::kReadyPhrases, people::EntryOrder::ByText));
    });
    // NoUpdate moves the current item without selecting it, so pressing OK without a click still
    // reports that nothing is chosen.
    if (phrasesList->count() > 0)
        phrasesList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void PhrasePicker::appendSelected()
{
    QStringList chosen;
    // The rows are walked in order, so the texts go to the opener in the order of the list.
    for (int i = 0; i < phrasesList->count(); ++i) {
        if (phrasesList->item(i)->isSelected())
            chosen << ui::storedText(phrasesList->item(i));
    }
    if (chosen.isEmpty()) {
        ui::msg(kNothingChosen, ui::MsgStyle::Ok);
        return;
    }
    // The picker hides but stays loaded in the registry, ready for the next openFor.
    hide();
    m_opener.answer(chosen);
}

void PhrasePicker::goBack()
{
    hide();
    m_opener.giveBack();
}

void PhrasePicker::closeEvent(QCloseEvent* event)
{
    // The opener is given back here as well, so it is released even when the close box, not Back,
    // ends the wait.
    m_opener.giveBack();
    QWidget::closeEvent(event);
    // The close box unloads the picker; the next opening loads it again.
    if (m_windows.find<PhrasePicker>() == this) {
        m_windows.forget(this);
        deleteLater();
    }
}

} // namespace parents
