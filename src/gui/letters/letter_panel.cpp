#include "gui/letters/letter_panel.h"

#include "core/people/students.h"
#include "gui/letters/templates_window.h"
#include "gui/ui/busy_cursor.h"
#include "gui/ui/first_rows.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_scope.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace letters {

LetterPanel::LetterPanel(const PartNames& names, ui::WindowRegistry& windows, QWidget* window)
    : QWidget(window)
    , m_windows(windows)
    , m_window(window)
{
    m_list = new QListWidget;
    m_list->setObjectName(names.list);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tickAllBox = new QCheckBox(QStringLiteral("تحديد الكل"));
    m_tickAllBox->setObjectName(names.tickAll);
    m_tickedCountLabel = new QLabel(QStringLiteral("0"));
    m_tickedCountLabel->setObjectName(QStringLiteral("tickedCountLabel"));
    m_listedCountLabel = new QLabel(QStringLiteral("0"));
    m_listedCountLabel->setObjectName(names.listedCount);

    auto* counters = new QHBoxLayout;
    counters->addWidget(m_tickAllBox);
    counters->addStretch(1);
    counters->addWidget(m_tickedCountLabel);
    counters->addWidget(new QLabel(QStringLiteral("من")));
    counters->addWidget(m_listedCountLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (names.keyList.isEmpty()) {
        layout->addWidget(m_list, 1);
    } else {
        m_list->setUniformItemSizes(true);
        m_keyList = new QListWidget;
        m_keyList->setObjectName(names.keyList);
        m_keyList->setUniformItemSizes(true);
        m_keyList->setFocusPolicy(Qt::NoFocus);
        m_keyList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The keys scroll with the names, row for row.
        connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged,
            m_keyList->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_list, &QListWidget::currentRowChanged, m_keyList,
            [this](int row) { m_keyList->setCurrentRow(row); });
        auto* lists = new QHBoxLayout;
        lists->setSpacing(0);
        // The keys (identity numbers) take the width of their digits; the
        // names, which run to four parts and about 60 letters, take the rest.
        m_keyList->setFixedWidth(
            m_keyList->fontMetrics().horizontalAdvance(QStringLiteral("000000000000"))
            + 2 * m_keyList->frameWidth() + 12);
        lists->addWidget(m_list, 1);
        lists->addWidget(m_keyList);
        layout->addLayout(lists, 1);
    }
    layout->addLayout(counters);

    connect(m_tickAllBox, &QCheckBox::toggled, this, &LetterPanel::tickAll);
    connect(m_list, &QListWidget::itemChanged, this, &LetterPanel::countTicked);
}

void LetterPanel::showStudents(const QList<people::ListedStudent>& students)
{
    m_list->clear();
    if (m_keyList)
        m_keyList->clear();
    // Rows of the two lists stand side by side at one height.
    const int rowHeight = m_window->fontMetrics().height() + 8;
    {
        const QSignalBlocker quiet(m_list);
        for (const people::ListedStudent& student : students) {
            // The letter finds the student again by the key kept in the item.
            auto* item = new QListWidgetItem(student.name, m_list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            if (!student.id.isEmpty())
                item->setData(Qt::UserRole, student.id);
            if (m_keyList) {
                item->setSizeHint(QSize(0, rowHeight));
                auto* keyItem = new QListWidgetItem(student.id, m_keyList);
                keyItem->setSizeHint(QSize(0, rowHeight));
            }
        }
    }
    ui::showFirstRows(m_list);
    m_listedCountLabel->setText(QString::number(m_list->count()));
    m_tickedCountLabel->setText(QStringLiteral("0"));
}

void LetterPanel::untickAll()
{
    m_tickAllBox->setChecked(false);
    m_tickedCountLabel->setText(QStringLiteral("0"));
}

QList<TickedStudent> LetterPanel::ticked() const
{
    QList<TickedStudent> ticked;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        if (item->checkState() == Qt::Checked)
            ticked.append({ row, item->text(), item->data(Qt::UserRole).toString() });
    }
    return ticked;
}

int LetterPanel::listed() const
{
    return m_list->count();
}

void LetterPanel::tickAll(bool ticked)
{
    {
        const QSignalBlocker quiet(m_list);
        for (int row = 0; row < m_list->count(); ++row)
            m_list->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_list->viewport()->update();
    countTicked();
}

void LetterPanel::countTicked()
{
    m_tickedCountLabel->setText(QString::number(ticked().size()));
}

bool LetterPanel::enoughTicked(LetterCommand command) const
{
    const qsizetype count = ticked().size();
    if (command == LetterCommand::Preview && count != 1) {
        ui::msg(QStringLiteral("حدد طالب واحد فقط"), ui::MsgStyle::Ok);
        return false;
    }
    if (command == LetterCommand::Print && count == 0) {
        ui::msg(QStringLiteral("حدد طالب واحد على الأقل"), ui::MsgStyle::Ok);
        return false;
    }
    return true;
}

bool LetterPanel::preview(const LetterRunSetup& setup) const
{
    const QList<TickedStudent> students = ticked();
    if (students.isEmpty())
        return false;
    QString failure;
    {
        ui::BusyCursor busy;
        try {
            LetterRun(setup).preview(students.first());
            return true;
        } catch (const common::Error& error) {
            failure = error.message();
        }
    }
    ui::msg(failure, ui::MsgStyle::Ok);
    return false;
}

std::optional<PrintOutcome> LetterPanel::print(
    const QString& caption, const LetterRunSetup& setup) const
{
    std::optional<LetterRun> run;
    try {
        run.emplace(setup);
    } catch (const common::Error& error) {
        ui::msg(error.message(), ui::MsgStyle::Ok);
        return std::nullopt;
    }
    const int count = listed();
    PrintOutcome outcome;
    {
        ui::ProgressScope progress(m_windows, m_window, caption, count);
        ui::BusyCursor busy;
        outcome = run->print(ticked(), count, [&](int done, int) { progress.setValue(done); });
    }
    ui::msg(outcome.message(), ui::MsgStyle::Ok);
    return outcome;
}

TemplateChoice::TemplateChoice(const QString& boxName, ui::WindowRegistry& windows, QWidget* window,
    std::function<TemplateKind()> kind)
    : QObject(window)
    , m_windows(windows)
    , m_window(window)
    , m_kind(std::move(kind))
    , m_box(new QLineEdit(window))
    , m_button(new QPushButton(QStringLiteral("...."), window))
{
    m_box->setObjectName(boxName);
    m_box->setReadOnly(true);
    m_button->setObjectName(QStringLiteral("templateButton"));
    m_button->setFixedWidth(40);
    connect(m_button, &QPushButton::clicked, this, &TemplateChoice::choose);
}

bool TemplateChoice::chosen() const
{
    if (!m_path.isEmpty())
        return true;
    ui::msg(QStringLiteral("حدد النموذج المستخدم للطباعة"), ui::MsgStyle::Ok);
    return false;
}

void TemplateChoice::receive(const QString& name, const QString& path)
{
    m_box->setText(name);
    m_path = path;
}

void TemplateChoice::choose()
{
    TemplatesWindow::openFor(m_windows, m_window, m_kind(),
        [this](const ChosenTemplate& chosen) { receive(chosen.name, chosen.path); });
}

} // namespace letters
