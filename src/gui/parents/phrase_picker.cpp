#include "parents/phrase_picker.h"

#include "common/skip_on_failure.h"
#include "db/session.h"
#include "ui/helper_protocol.h"
#include "ui/message.h"
#include "ui/window_registry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parents {

namespace {

const QString kNothingChosen
    = QStringLiteral("لم تقم بتحديد أي ملاحظة !! يرجى اختيار ملاحظة لإضافتها للطالب");

// The letter windows that take phrases; their notes box is "notesBox".
bool isPhraseCaller(const QString& key)
{
    return key == QStringLiteral("مخاطبات أولياء الأمور")
        || key == QStringLiteral("استدعاءات أولياء الأمور");
}

} // namespace

PhrasePicker::PhrasePicker(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("موقف"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);

    phrasesList = new QListWidget(this);
    phrasesList->setObjectName(QStringLiteral("phrasesList"));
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

PhrasePicker* PhrasePicker::openFor(
    QWidget* opener, const QString& callerKey, db::Session& session, ui::WindowRegistry& windows)
{
    auto* picker = windows.ensureLoaded<PhrasePicker>();
    if (!picker)
        return nullptr;
    // A picker still open for another window gives that window back first.
    if (picker->isVisible())
        ui::releaseCaller(windows);
    picker->fillPhrases();
    session.caller_kind = callerKey;
    picker->setWindowTitle(QStringLiteral("إضافة ملاحظة على الطالب"));
    picker->show();
    picker->raise();
    picker->activateWindow();
    ui::beginHelper(session, opener, callerKey);
    return picker;
}

void PhrasePicker::fillPhrases()
{
    phrasesList->clear();
    // An unreadable list leaves the picker empty; it is shown all the same.
    common::skipOnFailure([this] {
        db::Recordset& rs = m_session.rs_first_data;
        rs.reopen(m_session.db_conn,
            QStringLiteral("select * from first_data where kind_data = ? order by info COLLATE ar"),
            { QStringLiteral("المخالفات") });
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString phrase = rs.text(QStringLiteral("info"));
            if (!phrase.isEmpty())
                phrasesList->addItem(phrase);
        }
    });
    if (phrasesList->count() > 0)
        phrasesList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void PhrasePicker::appendSelected()
{
    QStringList chosen;
    for (int i = 0; i < phrasesList->count(); ++i) {
        if (phrasesList->item(i)->isSelected())
            chosen << phrasesList->item(i)->text();
    }
    if (chosen.isEmpty()) {
        ui::msg(kNothingChosen, ui::MsgStyle::Info);
        return;
    }
    QWidget* caller = isPhraseCaller(m_session.caller_kind) ? ui::helperCaller(m_windows) : nullptr;
    if (auto* notes
        = caller ? caller->findChild<QPlainTextEdit*>(QStringLiteral("notesBox")) : nullptr) {
        QString text = notes->toPlainText();
        for (const QString& phrase : chosen)
            text = text.isEmpty() ? phrase : text + QLatin1Char('\n') + phrase;
        notes->setPlainText(text);
    }
    hide();
    ui::releaseCaller(m_windows);
}

void PhrasePicker::goBack()
{
    hide();
    ui::releaseCaller(m_windows);
}

void PhrasePicker::closeEvent(QCloseEvent* event)
{
    ui::releaseCaller(m_windows);
    QWidget::closeEvent(event);
    // The close box unloads the picker; the next opening loads it again.
    if (m_windows.find<PhrasePicker>() == this) {
        m_windows.forget(this);
        deleteLater();
    }
}

} // namespace parents
